// One frame of a tree of 500 objects, 200 of them running a timed sequence: the engine's own cost per
// frame, before anything is drawn.
#include "engine/scene/layout.h"
#include "engine/scene/runtime.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

// Writes a scene layout to a temporary folder, loads it into a runtime and times `runFrame`.
// Objects that carry this component start an endless coroutine which moves them one unit along x
// each time it resumes.
class Ticker : public engine::Behaviour {
 public:
  engine::Sequence tick() {
    for (;;) {
      object().setLocalPosition({object().localPosition().x + 1, 0, 0});
      // Hands control back until the next frame; without it the loop would never return.
      co_await engine::nextFrame();
    }
  }
  void onStart() override { start(tick()); }
};

void frameOf500Objects(benchmark::State& state) {
  // The layout below names this type as a string, so it is registered before the scene is loaded.
  engine::componentTypes().add<Ticker>("Ticker");
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "bq-bench-frame";
  fs::create_directories(dir / "layouts/scenes");
  nlohmann::json root = {{"name", "root"}, {"children", nlohmann::json::array()}};
  for (int group = 0; group < 50; ++group) {
    nlohmann::json parent = {{"name", "group" + std::to_string(group)}, {"children", nlohmann::json::array()}};
    for (int i = 0; i < 9; ++i) {
      nlohmann::json child = {{"name", "o" + std::to_string(i)}};
      // Four of nine children in each of 50 groups: 4 * 50 = 200 sequences.
      if (i < 4) child["components"] = {{{"type", "Ticker"}}};
      parent["children"].push_back(child);
    }
    root["children"].push_back(parent);
  }
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // runtime reads it.
  std::ofstream(dir / "layouts/scenes/bench.json") << root.dump();
  engine::RuntimeOptions options;
  options.dataDir = dir / "data";
  options.layoutDir = dir / "layouts";
  options.sceneLayouts = {"bench"};
  engine::Runtime runtime(options);
  runtime.loadScene(0);
  // Keeps the first frame after loading out of the timing.
  runtime.runFrame();
  for ([[maybe_unused]] auto _ : state) runtime.runFrame();
  // The root, plus 50 groups of one parent and nine children: 501.
  state.counters["objects"] = 1 + 50 * 10;
}
BENCHMARK(frameOf500Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
