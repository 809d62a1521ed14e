// The whole road on the simulated clock, every frame drawn: a first start, the language, a level, a quiz
// played right through, the next quiz, back to the category and level screens, and out through the exit
// dialog. Drawn by the software renderer at 600 x 960 (wholeRoadDrawnInSoftware), or in a window with the
// window's own renderer (wholeRoadInAWindow, which needs a display; under Xvfb: xvfb-run). Reports the
// longest frame (overall and per screen) and the process's peak resident memory (also as it was when the
// game screen first opened). The run's first frame, which the start-up makes (nothing is on the screen
// before it: it waits for the first screen's pictures, and the splash decodes its music), is reported on its
// own and left out of the longest ones. Run one benchmark per process (--benchmark_filter), so that the peak
// is its own.
#include "app/game.h"
#include "engine/platform/headless.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/script/script.h"
#include "game_options.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

namespace {

double peakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports kilobytes
}

class Walk {
 public:
  explicit Walk(engine::Runtime& runtime) : runtime_(runtime) {}

  // Scene index -> its longest frame after the first, in milliseconds. A frame that loads a scene counts
  // for the new one.
  std::map<int, double> longestFramesMs() const {
    std::map<int, double> ms;
    for (auto [scene, seconds] : longestByScene_) ms[scene] = seconds * 1000;
    return ms;
  }
  double firstFrameMs() const { return firstFrame_ * 1000; }
  long long frames() const { return frames_; }

  bool frame() {
    auto begin = std::chrono::steady_clock::now();
    bool going = runtime_.runFrame();
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    double& longest = frames_ == 0 ? firstFrame_ : longestByScene_[runtime_.sceneIndex()];
    longest = std::max(longest, took);
    ++frames_;
    return going;
  }
  void runFor(double seconds) {
    double until = runtime_.clock().time() + seconds;
    while (runtime_.clock().time() + 1e-9 < until) frame();
  }
  // Runs until the condition holds; the road is broken when it does not within `limit` seconds.
  template <class Condition>
  void runUntil(Condition condition, double limit, const char* what) {
    double until = runtime_.clock().time() + limit;
    while (!condition()) {
      if (runtime_.clock().time() > until) throw std::runtime_error(std::string("the road broke: ") + what);
      frame();
    }
  }
  void untilScene(int scene) {
    runUntil([&] { return runtime_.sceneIndex() == scene; }, 80, "a screen did not open");
  }
  engine::Object* find(const std::string& selector) { return engine::selectObject(runtime_.scene(), selector); }
  void tap(const std::string& selector) {
    engine::Object* o = find(selector);
    if (!o) throw std::runtime_error("the road broke: no " + selector);
    engine::Vec2 centre = o->localToCanvas().apply((o->rectMin() + o->rectMax()) * 0.5f);
    runtime_.input().queuePointer(engine::Input::PointerAction::Down, centre);
    frame();
    runtime_.input().queuePointer(engine::Input::PointerAction::Up, centre);
    frame();
  }
  // The screens look at the back key in their fixed ticks, and one frame in six has none.
  void back() {
    const engine::Clock& clock = runtime_.clock();
    auto tickDueNextFrame = [&] {
      double next = static_cast<double>(clock.frameCount() + 1) / engine::Clock::kSimulatedFramesPerSecond;
      return static_cast<long long>(std::floor(next / engine::Clock::kFixedDelta + 1e-9)) + 1 > clock.fixedTicksDone();
    };
    while (!tickDueNextFrame()) frame();
    runtime_.input().pressBack();
    frame();
  }

 private:
  engine::Runtime& runtime_;
  std::map<int, double> longestByScene_;
  double firstFrame_ = 0;
  long long frames_ = 0;
};

enum class Screen { Software, Window };

void wholeRoad(benchmark::State& state, Screen screen) {
  if (screen == Screen::Window && !std::getenv("DISPLAY")) {
    state.SkipWithError("no display (run it under xvfb-run)");
    return;
  }
  for ([[maybe_unused]] auto _ : state) {
    app::GameOptions options = bench::headlessGame("bq-bench-road");
    options.autoplay = "R";
    auto runtime = app::startGame(options);
    if (screen == Screen::Window)
      runtime->setPresenter(std::make_unique<engine::WindowPresenter>(runtime->options().game, false, nullptr));
    else
      dynamic_cast<engine::HeadlessPresenter&>(*runtime->presenter()).setDrawEveryFrame(true);
    Walk walk(*runtime);

    walk.untilScene(1);
    walk.runFor(1.5);
    walk.tap("#canvas/9/0/2");
    walk.untilScene(2);
    walk.tap("#canvas/Level1");
    walk.untilScene(3);
    walk.runFor(9);
    walk.tap("#quizButton1");
    walk.untilScene(4);
    state.counters["peak_rss_menus_MB"] = peakResidentMegabytes();
    auto resultShown = [&] {
      engine::Object* result = walk.find("@ResultDialog");
      return result && result->activeInTree();
    };
    walk.runUntil(resultShown, 80, "no result after the first round");
    walk.tap("@ResultDialog/NextButton");
    walk.runFor(1);
    walk.runUntil(resultShown, 80, "no result after the second round");
    walk.tap("@ResultDialog/MenuButton");
    walk.runFor(2);
    walk.tap("#exitDialog/Yes");
    walk.untilScene(3);
    walk.tap("#canvas/BackButton");
    walk.untilScene(2);
    walk.runFor(0.5);
    walk.back();
    walk.runFor(2);
    walk.tap("#exitDialog/Yes");
    if (!runtime->quitRequested()) throw std::runtime_error("the road broke: the exit dialog did not end the game");

    double longest = 0;
    for (auto [scene, ms] : walk.longestFramesMs()) {
      state.counters["longest_frame_ms_scene" + std::to_string(scene)] = ms;
      longest = std::max(longest, ms);
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["first_frame_ms"] = walk.firstFrameMs();
    state.counters["frames"] = static_cast<double>(walk.frames());
  }
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void wholeRoadDrawnInSoftware(benchmark::State& state) { wholeRoad(state, Screen::Software); }
void wholeRoadInAWindow(benchmark::State& state) { wholeRoad(state, Screen::Window); }
BENCHMARK(wholeRoadDrawnInSoftware)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(wholeRoadInAWindow)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
