// Building the shipped layouts: the start-up check of every layout, each scene, and one instance of each
// template (as a screen makes them, under a parent in the running scene, their load hooks run).
#include "app/game.h"
#include "content/scenes.h"
#include "engine/scene/layout.h"
#include "game_options.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<engine::Runtime> gameRuntime() { return app::startGame(bench::headlessGame("bq-bench-layouts")); }

void checkOfEveryLayout(benchmark::State& state) {
  auto runtime = gameRuntime();
  for ([[maybe_unused]] auto _ : state) app::checkAllLayouts(*runtime);
}
BENCHMARK(checkOfEveryLayout)->Unit(benchmark::kMillisecond);

void sceneBuild(benchmark::State& state) {
  auto runtime = gameRuntime();
  const std::string& name = content::sceneLayoutNames()[static_cast<std::size_t>(state.range(0))];
  const engine::Layout& layout = runtime->resources().sceneLayout(name);
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(layout.build(runtime->resources()));
  state.SetLabel(name);
}
BENCHMARK(sceneBuild)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void templateInstance(benchmark::State& state, const char* path) {
  auto runtime = gameRuntime();
  const engine::Layout& layout = runtime->resources().layout(path);
  engine::Object& parent = *runtime->scene().child(0);
  for ([[maybe_unused]] auto _ : state) {
    engine::Object& made = runtime->instantiate(layout, parent);
    state.PauseTiming();
    made.destroy();
    engine::flushDestroys(runtime->scene());
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(templateInstance, bubble, "Prefabs/Bubble")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(templateInstance, categoryBubble, "Prefabs/CategoryBubble")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(templateInstance, resultDialog, "Prefabs/tebriklerDialog")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
