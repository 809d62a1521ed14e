// A frame of each screen once it has settled, drawn every frame by the software renderer at 600 x 960:
// what a screen that nobody touches costs the machine, frame after frame.
#include "app/game.h"
#include "content/scenes.h"
#include "engine/platform/headless.h"
#include "game_options.h"

#include <benchmark/benchmark.h>

namespace {

void settledScreen(benchmark::State& state) {
  int scene = static_cast<int>(state.range(0));
  app::GameOptions options = bench::headlessGame("bq-bench-screens");
  options.scene = scene;
  auto runtime = app::startGame(options);
  dynamic_cast<engine::HeadlessPresenter&>(*runtime->presenter()).setDrawEveryFrame(true);
  while (runtime->clock().time() < 5) runtime->runFrame();
  for ([[maybe_unused]] auto _ : state) runtime->runFrame();
  state.SetLabel(content::sceneLayoutNames()[static_cast<std::size_t>(scene)]);
}
BENCHMARK(settledScreen)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
