// What the game asks of the device: which platform it runs on, whether there is a network, opening a
// web page, starting another installed application, quitting, and the local clock's seconds.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

enum class Platform { Desktop, Android, Ios, Web };
enum class NetworkMode { Auto, On, Off };

// The platform a build runs on unless it is told otherwise.
#ifdef __EMSCRIPTEN__
inline constexpr Platform kBuildPlatform = Platform::Web;
#else
inline constexpr Platform kBuildPlatform = Platform::Desktop;
#endif

struct AppOptions {
  Platform platform = kBuildPlatform;
  NetworkMode network = NetworkMode::Auto;
  std::optional<int> clockSecond;  // fixes the local clock's seconds, for tests
};

class App {
 public:
  explicit App(AppOptions options) : options_(options) {}

  Platform platform() const { return options_.platform; }
  // Whether the device has any network. "auto" trusts that a desktop has one: the requests themselves
  // fail when it does not.
  bool networkReachable() const { return options_.network != NetworkMode::Off; }
  // The seconds (0 to 59) of the local clock's time of day.
  int localClockSecond() const;

  void openUrl(const std::string& url);
  // Starts the installed application with this package identifier (an Android launch of its package);
  // false when the device has no such application or could not start it. Without a device that can
  // (every platform but a phone's), nothing is started.
  bool launchPackage(const std::string& packageName);
  void quit() { quitRequested_ = true; }
  // Also once SIGINT, SIGTERM or SIGHUP came, after quitOnTerminationSignals.
  bool quitRequested() const;
  // From now on SIGINT, SIGTERM and SIGHUP end the run as a quit does, at the end of the frame, so that the
  // runtime's end finishes the pending writes.
  static void quitOnTerminationSignals();
  // Where a presenter sends URLs (a desktop opens the browser); by default only the trace hears of them.
  void setUrlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }
  // Where launchPackage goes on a device that can start other applications; it answers whether it did.
  void setPackageLauncher(std::function<bool(const std::string&)> launcher) { packageLauncher_ = std::move(launcher); }

 private:
  AppOptions options_;
  bool quitRequested_ = false;
  std::function<void(const std::string&)> urlOpener_;
  std::function<bool(const std::string&)> packageLauncher_;
};

const char* platformName(Platform platform);

}  // namespace engine
