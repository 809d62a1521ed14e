// The market, every frame drawn by the software renderer at 600 x 960: opening it, switching a tab, and a
// catalogue of a thousand items a tab (a thousand owned too) scrolled through; the longest frame of each
// (the goal is under 16 ms; on a busy machine also the most processor time the main thread spent on one
// frame, which others' work does not stretch), and the peak resident memory of a run that opens the market on
// the level, category and game screens.
#include "app/game.h"
#include "content/stored_keys.h"
#include "engine/interface/scroll_view.h"
#include "engine/platform/headless.h"
#include "game_options.h"
#include "market/market_door.h"
#include "market/market_panel.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The longest frames seen: by the clock, and by the main thread's processor time.
struct Longest {
  double wall = 0, processor = 0;
  void report(benchmark::State& state, const std::string& name) const {
    state.counters[name + "_ms"] = wall;
    state.counters[name + "_cpu_ms"] = processor;
  }
};

double frameMilliseconds(engine::Runtime& runtime, Longest* longest = nullptr) {
  auto began = std::chrono::steady_clock::now();
  double processorBegan = threadMilliseconds();
  runtime.runFrame();
  double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  if (longest) {
    longest->wall = std::max(longest->wall, wall);
    longest->processor = std::max(longest->processor, threadMilliseconds() - processorBegan);
  }
  return wall;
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

// A tab every frame from the market's second frame on, while its own pictures are still being decoded.
void switchATab(benchmark::State& state) {
  auto runtime = screen(2);
  openMarket(*runtime);
  auto& panel = *runtime->scene().getInChildren<market::MarketPanel>();
  Longest longest;
  int tab = 0;
  for ([[maybe_unused]] auto _ : state) {
    tab = (tab + 1) % market::kTabs;
    panel.showShowcaseTab(tab);
    panel.showBasketTab(tab);
    frameMilliseconds(*runtime, &longest);
  }
  longest.report(state, "longest_frame");
}
BENCHMARK(switchATab)->Unit(benchmark::kMillisecond)->Iterations(20);

// As a child switches: the market shown whole, then a tab, and the half second after it in which its
// pictures arrive; the longest frame of each switch, the median of those and the longest of all.
void switchATabOfAShownMarket(benchmark::State& state) {
  auto runtime = screen(2);
  openMarket(*runtime);
  auto& presenter = dynamic_cast<engine::HeadlessPresenter&>(*runtime->presenter());
  presenter.pixel(0, 0);  // a frame drawn whole: every picture at its size
  for (int i = 0; i < 60; ++i) runtime->runFrame();
  auto& panel = *runtime->scene().getInChildren<market::MarketPanel>();
  Longest longest;
  std::vector<double> switches;
  int tab = 0;
  for ([[maybe_unused]] auto _ : state) {
    tab = (tab + 1) % market::kTabs;
    panel.showShowcaseTab(tab);
    panel.showBasketTab(tab);
    double longestOfSwitch = 0;
    for (int frame = 0; frame < 30; ++frame)
      longestOfSwitch = std::max(longestOfSwitch, frameMilliseconds(*runtime, &longest));
    switches.push_back(longestOfSwitch);
  }
  std::sort(switches.begin(), switches.end());
  state.counters["median_switch_ms"] = switches[switches.size() / 2];
  longest.report(state, "longest_frame");
}
BENCHMARK(switchATabOfAShownMarket)->Unit(benchmark::kMillisecond)->Iterations(15);

// Both avatars' five tabs of a thousand items, each at one packet of type 1.
market::MenuModel aThousandItemsATab() {
  market::MenuModel catalogue;
  for (const char* group : {"kiz", "erkek"}) {
    market::MenuModel::Groups avatar;
    avatar.name = group;
    for (int tab = 0; tab < market::kTabs; ++tab) {
      market::MenuModel::Tabs items;
      items.id = tab + 1;
      for (int item = 1; item <= 1000; ++item) {
        market::MenuModel::Objects entry;
        entry.imageName = std::to_string(item);
        entry.Packets = {{1, 1}};
        items.objects.push_back(entry);
      }
      avatar.tabs.push_back(items);
    }
    catalogue.groups.push_back(avatar);
  }
  return catalogue;
}

// The longest frames of: showing the long catalogue (a thousand owned in the basket too), switching tabs
// in it, and each list dragged through its thousand items, a screen's width a frame.
void aThousandItemsATab(benchmark::State& state) {
  auto runtime = screen(2);
  openMarket(*runtime);
  std::string owned = "1";
  for (int item = 2; item <= 1000; ++item) owned += "," + std::to_string(item);
  for (int tab = 1; tab <= market::kTabs; ++tab)
    for (int avatar : {0, 1}) runtime->settings().setString(content::keys::ownedItems(tab, avatar), owned);
  auto& panel = *runtime->scene().getInChildren<market::MarketPanel>();
  double shown = 0, switched = 0, scrolled = 0;
  int tab = 0;
  for ([[maybe_unused]] auto _ : state) {
    panel.useCatalogue(aThousandItemsATab());
    shown = std::max(shown, frameMilliseconds(*runtime));
    tab = (tab + 1) % market::kTabs;
    panel.showShowcaseTab(tab);
    panel.showBasketTab(tab);
    switched = std::max(switched, frameMilliseconds(*runtime));
    for (const engine::ObjectRef& list : {panel.showcaseScroll, panel.basketScroll})
      for (int step = 0; step < 120; ++step) {
        list->get<engine::ScrollView>()->drag({-1000, 0});
        scrolled = std::max(scrolled, frameMilliseconds(*runtime));
      }
  }
  state.counters["shown_ms"] = shown;
  state.counters["switched_ms"] = switched;
  state.counters["scrolled_ms"] = scrolled;
}
BENCHMARK(aThousandItemsATab)->Unit(benchmark::kMillisecond)->Iterations(3);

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
