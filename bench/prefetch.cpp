// The background fetch's cost to the frames: the level screen, headless, for the simulated seconds in which
// the shipped catalogue's unshipped media (pictures and speech) are fetched into an empty media cache, from
// a media "server" of local files (so the transfer costs nothing and what shows is the game's own work: the
// check that each file decodes, and handing it to the writer), against the same seconds offline, in the
// main thread's processor time. Reports the most the fetch added to one frame, the longest frame offline,
// the frames the fetch took and the files it fetched.
#include "app/game.h"
#include "content/media_prefetch.h"
#include "engine/io/files.h"
#include "game_options.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kSeconds = 3;

// The main thread's own processor time: a headless run waits for the wall clock while a request is in
// flight, which would count as frame time otherwise, and the workers' decoding and writing are not the
// frame's.
double mainThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The generated media under a folder named as a media server's base URL must be.
fs::path localMediaServer() {
  fs::path server = fs::temp_directory_path() / "bq-bench-prefetch-server" / "mobileimages";
  fs::remove_all(server.parent_path());
  fs::create_directories(server);
  for (const auto& file : fs::directory_iterator(fs::path(BUBBLEQUIZ_GENERATED_DIR) / "media"))
    fs::copy_file(file.path(), server / file.path().filename());
  return server;
}

struct Figures {
  std::vector<double> frames;  // seconds, by frame
  long long framesFetching = 0;
  int files = 0;
};

Figures levelScreen(bool online, const fs::path& server) {
  app::GameOptions options = bench::headlessGame(online ? "bq-bench-prefetch-on" : "bq-bench-prefetch-off");
  options.scene = 2;
  if (online) {
    options.app.network = engine::NetworkMode::On;
    options.config = *options.dataDir / "config.json";
    std::ofstream(*options.config) << R"({"mediaServerUrl":"file://)" << server.string() << R"(/"})";
  }
  auto runtime = app::startGame(options);
  auto& prefetch = *runtime->system<content::MediaPrefetch>();
  Figures figures;
  while (runtime->clock().time() < kSeconds) {
    double began = mainThreadSeconds();
    runtime->runFrame();
    if (prefetch.waiting() > 0) ++figures.framesFetching;
    figures.frames.push_back(mainThreadSeconds() - began);
  }
  fs::path media = *options.dataDir / "media";
  for (const auto& file : fs::directory_iterator(server)) engine::Files::waitForWrites(media / file.path().filename());
  if (fs::exists(media))
    figures.files = static_cast<int>(std::distance(fs::directory_iterator(media), fs::directory_iterator()));
  return figures;
}

// The simulation is the same online and offline but for the fetch, so frame k of the two runs differ by
// what the fetch did in it.
void fetchBesideTheLevelScreen(benchmark::State& state) {
  fs::path server = localMediaServer();
  double mostAdded = 0, longestOffline = 0;
  Figures online;
  for ([[maybe_unused]] auto _ : state) {
    online = levelScreen(true, server);
    Figures offline = levelScreen(false, server);
    for (std::size_t k = 0; k < online.frames.size() && k < offline.frames.size(); ++k) {
      if (static_cast<long long>(k) <= online.framesFetching)
        mostAdded = std::max(mostAdded, online.frames[k] - offline.frames[k]);
      longestOffline = std::max(longestOffline, offline.frames[k]);
    }
  }
  state.counters["most_added_to_a_frame_ms"] = mostAdded * 1000;
  state.counters["longest_frame_offline_ms"] = longestOffline * 1000;
  state.counters["frames_fetching"] = static_cast<double>(online.framesFetching);
  state.counters["files_fetched"] = online.files;
}
BENCHMARK(fetchBesideTheLevelScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
