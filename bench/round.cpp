// A whole ten-question round on the real game screen, headless, answered by the autoplayer: how much faster
// than real time the simulation runs, and the longest frame while the bubbles are being spawned.
#include "app/game.h"
#include "content/process_state.h"
#include "quiz/main_script.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

// Level 3's first category of the shipped catalogue has ten concepts.
constexpr int kLevel = 3;
constexpr int kCategory = 0;

void TenQuestionRound(benchmark::State& state) {
  namespace fs = std::filesystem;
  using Clock = std::chrono::steady_clock;
  fs::path dir = fs::temp_directory_path() / "bq-bench-round";
  double simulated = 0, wall = 0, longestSpawnFrame = 0;
  int questions = 0;
  for (auto _ : state) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::GameOptions options;
    options.headless = true;
    options.dataDir = dir;
    options.app.network = engine::NetworkMode::Off;
    options.seed = 3;
    options.scene = 4;
    options.level = kLevel;
    options.category = kCategory;
    options.autoplay = "R";
    auto runtime = app::startGame(options);
    auto began = Clock::now();
    // The round ends with its result dialog, three seconds after the last answer.
    while (runtime->clock().time() < 120) {
      bool spawning = !state::MainScript::notBurnBubble && !state::MainScript::notPressAny;
      auto frameBegan = Clock::now();
      runtime->runFrame();
      double seconds = std::chrono::duration<double>(Clock::now() - frameBegan).count();
      if (spawning) longestSpawnFrame = std::max(longestSpawnFrame, seconds);
      engine::Object* controller = runtime->scene().findByTag("MainController");
      auto* round = controller ? controller->get<quiz::MainScript>() : nullptr;
      if (round && round->answeredCountIndex > round->kavramCount && runtime->scene().findByName("tebriklerDialog")) {
        questions = round->kavramCount;
        break;
      }
    }
    wall += std::chrono::duration<double>(Clock::now() - began).count();
    simulated += runtime->clock().time();
  }
  state.counters["questions"] = questions;
  state.counters["simulated_s_per_wall_s"] = simulated / wall;
  state.counters["longest_spawn_frame_ms"] = longestSpawnFrame * 1000;
}
BENCHMARK(TenQuestionRound)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
