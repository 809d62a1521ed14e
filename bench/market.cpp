// The market, every frame drawn by the software renderer at 600 x 960: opening it and switching a tab
// rebuild whole lists; the longest frame of each (the goal is under 16 ms), and the peak resident memory
// of a run that opens the market on the level, category and game screens.
#include "app/game.h"
#include "engine/platform/headless.h"
#include "game_options.h"
#include "market/market_door.h"
#include "market/market_panel.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>

namespace {

double frameMilliseconds(engine::Runtime& runtime) {
  auto began = std::chrono::steady_clock::now();
  runtime.runFrame();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
}

std::unique_ptr<engine::Runtime> screen(int scene) {
  app::GameOptions options = bench::headlessGame("bq-bench-market");
  options.scene = scene;
  auto runtime = app::startGame(options);
  dynamic_cast<engine::HeadlessPresenter&>(*runtime->presenter()).setDrawEveryFrame(true);
  while (runtime->clock().time() < 2) runtime->runFrame();
  return runtime;
}

// The frame that opens the market and the next one, which starts it and builds both lists.
double openMarket(engine::Runtime& runtime) {
  runtime.scene().getInChildren<market::MarketDoor>()->openMarket();
  return std::max(frameMilliseconds(runtime), frameMilliseconds(runtime));
}

void openTheMarket(benchmark::State& state) {
  auto runtime = screen(2);
  double longest = 0;
  for ([[maybe_unused]] auto _ : state) {
    longest = std::max(longest, openMarket(*runtime));
    runtime->scene().getInChildren<market::MarketDoor>()->closeMarket();
    runtime->runFrame();
  }
  state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(openTheMarket)->Unit(benchmark::kMillisecond)->Iterations(10);

void switchATab(benchmark::State& state) {
  auto runtime = screen(2);
  openMarket(*runtime);
  auto& panel = *runtime->scene().getInChildren<market::MarketPanel>();
  double longest = 0;
  int tab = 0;
  for ([[maybe_unused]] auto _ : state) {
    tab = (tab + 1) % market::kTabs;
    panel.showShowcaseTab(tab);
    panel.showBasketTab(tab);
    longest = std::max(longest, frameMilliseconds(*runtime));
  }
  state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(switchATab)->Unit(benchmark::kMillisecond)->Iterations(20);

void marketOnEveryScreen(benchmark::State& state) {
  for ([[maybe_unused]] auto _ : state)
    for (int scene : {2, 3, 4}) {
      auto runtime = screen(scene);
      openMarket(*runtime);
      for (int i = 0; i < 60; ++i) runtime->runFrame();
    }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(marketOnEveryScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
