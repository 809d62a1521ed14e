// From process start to the first drawn frame, headless or in a window: the game's own start-up (layout
// check, first scene) and its first frame, drawn. bench/startup.sh runs it many times and starts the clock
// itself, just before this program's process, so that loading the program and its libraries counts too.
//
//   bench_startup LAUNCH_NS [--window]
//
// LAUNCH_NS: CLOCK_REALTIME nanoseconds when the process was started (`date +%s%N`). Prints one line:
// first_frame_s=... rss_MB=... (resident memory once the first frame is drawn).
#include "app/game.h"
#include "engine/platform/headless.h"
#include "game_options.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

double secondsSince(long long launchNanoseconds) {
  auto now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return static_cast<double>(now - launchNanoseconds) / 1e9;
}

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_startup LAUNCH_NS [--window]\n");
    return 2;
  }
  long long launched = std::atoll(argv[1]);
  bool window = argc > 2 && std::string(argv[2]) == "--window";

  app::GameOptions options = bench::headlessGame("bq-bench-startup-" + std::to_string(::getpid()));
  options.headless = !window;
  auto runtime = app::startGame(options);
  // A headless run draws only when asked; here the first frame is drawn as the window would draw it.
  if (auto* headless = dynamic_cast<engine::HeadlessPresenter*>(runtime->presenter()))
    headless->setDrawEveryFrame(true);
  runtime->runFrame();
  double firstFrame = secondsSince(launched);
  std::printf("first_frame_s=%.3f rss_MB=%.1f\n", firstFrame, residentMegabytes());
  runtime.reset();
  std::filesystem::remove_all(*options.dataDir);
  return 0;
}
