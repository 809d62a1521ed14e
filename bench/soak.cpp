// Quiz rounds one after another in one process, as a child plays on: each round is answered by the
// autoplayer and left through its result dialog's next button (its replay button after the last quiz),
// so every screen change, bubble, picture and packet spin of a long session comes and goes. The resident
// memory and the heap in use are sampled every few rounds; the counters to watch are their slopes after
// the first pass through the quizzes, in KB per 100 rounds, which stay near 0 unless something grows with
// every round. The heap's is the finer one: the resident size moves in whole pages and only once freed
// memory runs out. Offline, each round logs the two concepts whose pictures only the media server has;
// the diagnostics log keeps its last 1000 lines, so the heap grows by about 100 KB until round 500 and
// then stays flat: a slope of a few KB per 100 rounds over a shorter run is that tail filling.
//
// bench_soak runs 100 rounds; bench_soak --rounds=1000 runs a thousand.
#include "app/game.h"
#include "content/game_session.h"
#include "engine/script/script.h"
#include "game_options.h"
#include "quiz/round_controller.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRoundsBetweenSamples = 5;
// One pass through the twelve quizzes loads every picture and sound they have; later rounds only reuse.
constexpr int kWarmUpRounds = 12;

double residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024;
}

// Blocks over the mmap threshold (1 MB: every big picture's pixels) are mapped apart from the arenas, and
// mallinfo2 counts them on their own.
double heapKilobytes() {
  struct mallinfo2 heap = ::mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd) / 1024;
}

struct Sample {
  double round;
  double kilobytes;
};

// The least-squares slope of the samples, in KB per 100 rounds.
double slopePer100Rounds(const std::vector<Sample>& samples) {
  double n = static_cast<double>(samples.size()), sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
  for (const Sample& s : samples) {
    sumX += s.round, sumY += s.kilobytes, sumXX += s.round * s.round, sumXY += s.round * s.kilobytes;
  }
  double spread = n * sumXX - sumX * sumX;
  return spread > 0 ? 100 * (n * sumXY - sumX * sumY) / spread : 0;
}

std::vector<engine::ScriptCommand> script(const std::string& text) { return engine::parseScript(text, "soak"); }

void soakRounds(benchmark::State& state) {
  const auto rounds = static_cast<int>(state.range(0));
  const auto untilResult = script("until @ResultDialog active true\nwait 0.5\n");
  const auto next = script("tap @ResultDialog/NextButton\nwait 1\nexpect - scene 4\n");
  const auto replay = script("tap @ResultDialog/ReplayButton\nwait 1\nexpect - scene 4\n");
  std::vector<Sample> resident, heap;
  double residentAtStart = 0, heapAtStart = 0, wall = 0;
  int rightAnswers = 0;
  for ([[maybe_unused]] auto _ : state) {
    app::GameOptions options = bench::headlessGame("bq-bench-soak", 3);
    options.scene = 4;
    options.autoplay.assign(1, 'R');
    auto runtime = app::startGame(options);
    auto& session = runtime->service<content::GameSession>();
    // The samples' own memory is taken before the first one, so that the heap counts the game's alone.
    resident.reserve(static_cast<std::size_t>(rounds / kRoundsBetweenSamples));
    heap.reserve(static_cast<std::size_t>(rounds / kRoundsBetweenSamples));
    auto began = std::chrono::steady_clock::now();
    residentAtStart = residentKilobytes();
    heapAtStart = heapKilobytes();
    std::ostringstream output, failures;
    for (int round = 1; round <= rounds; ++round) {
      if (engine::ScriptRunner(untilResult, "soak").run(*runtime, output, failures) != 0) {
        state.SkipWithError(("round " + std::to_string(round) + ": " + failures.str()).c_str());
        return;
      }
      rightAnswers += runtime->scene().getInChildren<quiz::RoundController>()->rightAnswers();
      // After the last quiz a child goes back through the menus to the first; the loop starts it again.
      bool lastQuiz = session.place().level == 4 && session.place().quiz == 2;
      if (lastQuiz) session.moveTo(1, 0);
      if (engine::ScriptRunner(lastQuiz ? replay : next, "soak").run(*runtime, output, failures) != 0) {
        state.SkipWithError(("round " + std::to_string(round) + ": " + failures.str()).c_str());
        return;
      }
      if (round % kRoundsBetweenSamples == 0 && round > kWarmUpRounds) {
        resident.push_back({static_cast<double>(round), residentKilobytes()});
        heap.push_back({static_cast<double>(round), heapKilobytes()});
      }
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  }
  state.counters["rounds"] = rounds;
  state.counters["right_answers_per_round"] = static_cast<double>(rightAnswers) / rounds;
  state.counters["rounds_per_wall_s"] = rounds / wall;
  state.counters["rss_start_MB"] = residentAtStart / 1024;
  state.counters["rss_after_warm_up_MB"] = resident.front().kilobytes / 1024;
  state.counters["rss_end_MB"] = resident.back().kilobytes / 1024;
  state.counters["rss_slope_KB_per_100_rounds"] = slopePer100Rounds(resident);
  state.counters["heap_start_MB"] = heapAtStart / 1024;
  state.counters["heap_after_warm_up_MB"] = heap.front().kilobytes / 1024;
  state.counters["heap_end_MB"] = heap.back().kilobytes / 1024;
  state.counters["heap_slope_KB_per_100_rounds"] = slopePer100Rounds(heap);
}

// --rounds=N, which Google Benchmark leaves in the arguments for the program.
int roundsAsked(int argc, char** argv, int fallback) {
  const std::string flag = "--rounds=";
  for (int i = 1; i < argc; ++i)
    if (std::string argument = argv[i]; argument.starts_with(flag)) return std::atoi(argument.c_str() + flag.size());
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  int rounds = roundsAsked(argc, argv, 100);
  // The slopes need at least two samples after the warm-up.
  if (rounds < kWarmUpRounds + 2 * kRoundsBetweenSamples) {
    std::cerr << "bench_soak: --rounds must be at least " << kWarmUpRounds + 2 * kRoundsBetweenSamples << '\n';
    return 2;
  }
  benchmark::RegisterBenchmark("soakRounds", soakRounds)->Arg(rounds)->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
