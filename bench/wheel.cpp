// The reward wheel's packet spin over a running round, every frame drawn by the software renderer at
// 600 x 960: the longest frame while a spin is under way (the goal is under 8 ms).
#include "app/game.h"
#include "content/rewards.h"
#include "engine/platform/headless.h"
#include "game_options.h"
#include "market/reward_wheel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

void spinOverARound(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  app::GameOptions options = bench::headlessGame("bq-bench-wheel");
  options.scene = 4;
  options.level = 3;
  options.autoplay = "R";
  auto runtime = app::startGame(options);
  dynamic_cast<engine::HeadlessPresenter&>(*runtime->presenter()).setDrawEveryFrame(true);
  runtime->runFrame();
  auto& wheel = *runtime->scene().getInChildren<market::RewardWheel>();
  double longest = 0;
  int frames = 0;
  for ([[maybe_unused]] auto _ : state) {
    // A full column, as a perfect round would leave it; the wheel sends off its spin.
    for (int slot : content::columnSlots(0)) content::earnSlot(runtime->settings(), 0, slot);
    wheel.refresh();
    while (!wheel.spinRunning()) runtime->runFrame();
    while (wheel.spinRunning()) {
      auto began = Clock::now();
      runtime->runFrame();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - began).count());
      ++frames;
    }
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames_per_spin"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(spinOverARound)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
