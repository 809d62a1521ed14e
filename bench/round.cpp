// A whole ten-question round on the real game screen, headless, answered by the autoplayer: how much faster
// than real time the simulation runs, and the longest frame while the bubbles are being spawned.
#include "app/game.h"
#include "game_options.h"
#include "quiz/round_controller.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

// Level 3's first category of the shipped catalogue has ten concepts.
constexpr int kLevel = 3;
constexpr int kCategory = 0;

void tenQuestionRound(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double simulated = 0, wall = 0, longestSpawnFrame = 0;
  int questions = 0;
  for ([[maybe_unused]] auto _ : state) {
    app::GameOptions options = bench::headlessGame("bq-bench-round", 3);
    options.scene = 4;
    options.level = kLevel;
    options.category = kCategory;
    options.autoplay.assign(1, 'R');
    auto runtime = app::startGame(options);
    auto& round = *runtime->scene().getInChildren<quiz::RoundController>();
    auto began = Clock::now();
    // The round is over once its last answer is in and the controller's sequences have ended: the last one
    // shows the result dialog.
    while (!(round.rewardButtonsLocked() && round.runningSequences() == 0) && runtime->clock().time() < 120) {
      bool spawning = round.spawnStep() < quiz::BubbleSpawner::kSteps && !round.rewardButtonsLocked();
      auto frameBegan = Clock::now();
      runtime->runFrame();
      double seconds = std::chrono::duration<double>(Clock::now() - frameBegan).count();
      if (spawning) longestSpawnFrame = std::max(longestSpawnFrame, seconds);
    }
    questions = round.rightAnswers();
    wall += std::chrono::duration<double>(Clock::now() - began).count();
    simulated += runtime->clock().time();
  }
  state.counters["questions_right"] = questions;
  state.counters["simulated_s_per_wall_s"] = simulated / wall;
  state.counters["longest_spawn_frame_ms"] = longestSpawnFrame * 1000;
}
BENCHMARK(tenQuestionRound)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
