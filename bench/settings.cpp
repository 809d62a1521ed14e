// The stored settings at a size no game writes but a damaged or hostile file can have: 1.5 million lines
// (about 50 MB). What a start pays to read them, what a write costs the main thread (the file itself is
// written on the writer's thread), and what a write costs a scene change that follows it.
#include "engine/io/settings.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 1'500'000;

double milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

const fs::path& largeFile() {
  static const fs::path file = [] {
    fs::path folder = fs::temp_directory_path() / ("bq-bench-settings-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::path path = folder / "settings.txt";
    engine::Settings settings(path);
    engine::Settings::Batch oneWrite(settings);
    for (int i = 0; i < kLines; ++i) {
      const std::string key = "sepetTab_" + std::to_string(i % 5 + 1) + "_Images" + std::to_string(i);
      if (i % 2 == 0)
        settings.setInt(key, i);
      else
        settings.setString(key, "1,2,3," + std::to_string(i));
    }
    return path;
  }();
  return file;
}

void readLargeSettings(benchmark::State& state) {
  const fs::path& file = largeFile();
  for ([[maybe_unused]] auto _ : state) {
    engine::Settings settings(file);
    benchmark::DoNotOptimize(settings.getInt("sepetTab_1_Images0", -1));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
}
BENCHMARK(readLargeSettings)->Unit(benchmark::kMillisecond);

// The main thread's share of one write: the change and the hand-over, not the disk.
void writeOneValueOfLargeSettings(benchmark::State& state) {
  engine::Settings settings(largeFile());
  int value = 0;
  for ([[maybe_unused]] auto _ : state) {
    settings.setInt("packetType1", ++value);
    state.PauseTiming();
    settings.waitForWrites();
    state.ResumeTiming();
  }
}
BENCHMARK(writeOneValueOfLargeSettings)->Unit(benchmark::kMillisecond)->Iterations(5);

// A scene change asked for right after a write of the large file: a simulated clock's frame waits for the
// writer there (so that a headless run stays the same run); a window's frames go on, and its screen changes
// once the write has landed. The longest frame, and how long the change took. Argument: 1 simulated, 0 a
// window's clock.
void sceneChangeRightAfterAWrite(benchmark::State& state) {
  const fs::path folder = largeFile().parent_path() / "run";
  fs::create_directories(folder / "layouts" / "scenes");
  fs::copy_file(largeFile(), folder / "settings.txt", fs::copy_options::overwrite_existing);
  engine::RuntimeOptions options;
  options.headless = state.range(0) == 1;
  options.dataDir = folder;
  options.layoutDir = folder / "layouts";
  options.sceneLayouts = {"first", "second"};
  for (const std::string& scene : options.sceneLayouts)
    std::ofstream(options.layoutDir / "scenes" / (scene + ".json")) << "{}";
  engine::Runtime runtime(options);
  runtime.loadScene(0);
  double longest = 0, changed = 0;
  int value = 0;
  for ([[maybe_unused]] auto _ : state) {
    runtime.settings().setInt("packetType1", ++value);
    const int next = 1 - runtime.sceneIndex();
    runtime.loadScene(next);
    const auto asked = std::chrono::steady_clock::now();
    while (runtime.sceneIndex() != next) {
      const auto began = std::chrono::steady_clock::now();
      runtime.runFrame();
      longest = std::max(longest, milliseconds(began));
    }
    changed = std::max(changed, milliseconds(asked));
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["changed_after_ms"] = changed;
}
BENCHMARK(sceneChangeRightAfterAWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  engine::log().setQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ignored;
  fs::remove_all(largeFile().parent_path(), ignored);
  return 0;
}
