/*
 * Passes the game's requests to callbacks set from outside, tracing URLs and package launches, and
 * turns termination signals into the same polled quit as App::quit.
 */
#include "engine/io/app.h"

#include "engine/core/trace.h"

#include <signal.h>

#include <csignal>
#include <ctime>

namespace engine {
namespace {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the signal handler can reach nothing else
volatile std::sig_atomic_t terminationSignalled = 0;

extern "C" void noteTerminationSignal(int) { terminationSignalled = 1; }

}  // namespace

// The signal flag is process-wide and never cleared, so one signal makes every App report a quit.
bool App::quitRequested() const { return quitRequested_ || terminationSignalled != 0; }

void App::quitOnTerminationSignals() {
  // sa_flags stays zero, without SA_RESTART, so a signal can make a blocking call fail with EINTR.
  struct sigaction action {};
  action.sa_handler = noteTerminationSignal;
  sigemptyset(&action.sa_mask);
  // SIGHUP too: a closed terminal or a logged-out session would otherwise end the run with a write unwritten.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int App::localClockSecond() const {
  if (options_.clockSecond) return *options_.clockSecond;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_sec can be 60 in a leap second, which wraps to 0.
  return local.tm_sec % 60;
}

void App::openUrl(const std::string& url) {
  trace().event("open-url", {{"url", url}});
  if (urlOpener_) urlOpener_(url);
}

bool App::launchPackage(const std::string& packageName) {
  // Calling an empty std::function would throw, so without a launcher this is false.
  bool launched = packageLauncher_ && packageLauncher_(packageName);
  trace().event("launch-package", {{"package", packageName}, {"launched", launched}});
  return launched;
}

const char* platformName(Platform platform) {
  switch (platform) {
    case Platform::Desktop:
      return "desktop";
    case Platform::Android:
      return "android";
    case Platform::Ios:
      return "ios";
    case Platform::Web:
      return "web";
  }
  // Reached only by a value outside the enum.
  return "desktop";
}

}  // namespace engine
