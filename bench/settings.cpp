// The stored settings at a size no game writes but a damaged or hostile file can have: 1.5 million lines
// (about 50 MB). What a start pays to read them, and what a write costs the main thread (the file itself is
// written on the writer's thread).
#include "engine/io/settings.h"
#include "engine/core/log.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 1'500'000;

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

}  // namespace

int main(int argc, char** argv) {
  engine::log().setQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ignored;
  fs::remove_all(largeFile().parent_path(), ignored);
  return 0;
}
