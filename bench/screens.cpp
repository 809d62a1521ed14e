// A frame of each screen once it has settled, drawn every frame by the software renderer at 600 x 960:
// what a screen that nobody touches costs the machine, frame after frame.
#include "app/game.h"
#include "engine/headless.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

void SettledScreen(benchmark::State& state) {
  int scene = static_cast<int>(state.range(0));
  fs::path data = fs::temp_directory_path() / "bq-bench-screens";
  fs::remove_all(data);
  fs::create_directories(data);
  app::GameOptions options;
  options.headless = true;
  options.dataDir = data;
  options.seed = 5;
  options.app.network = engine::NetworkMode::Off;
  options.scene = scene;
  auto runtime = app::startGame(options);
  dynamic_cast<engine::HeadlessPresenter&>(*runtime->presenter()).setDrawEveryFrame(true);
  while (runtime->clock().time() < 5) runtime->runFrame();
  for (auto _ : state) runtime->runFrame();
  state.SetLabel(app::sceneLayouts()[static_cast<std::size_t>(scene)]);
}
BENCHMARK(SettledScreen)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
