// SIGKILLs real runs of the game during first starts, quiz rounds, packet grants and market purchases: at
// random moments, and around each of their writes, which the trace announces and the data folder shows
// (soon after the handover, in the middle of the write, just after it landed). After each kill every stored
// file reads whole, the values that belong together are all there or none of them, a write that landed
// kept its values, and the next start reaches a menu and leaves no temporary file behind.
//
// BUBBLEQUIZ_KILLS sets how many kills the phases share: 40 by default, so that ctest stays quick (each
// moment still comes with each aimed write); CI asks for 300; BUBBLEQUIZ_KILLS=1000
// build/debug/bin/kill_tests runs a thousand and prints the totals.
#include "content/rewards.h"
#include "content/stored_keys.h"
#include "game_process.h"
#include "stored_files.h"
#include "support/run_command.h"
#include "support/server_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <numeric>
#include <random>
#include <thread>

namespace killtest {
namespace {

namespace keys = content::keys;

// What the values of a phase say after a kill: whether its write landed, and what is wrong with them
// (nothing when they are whole).
struct Outcome {
  bool landed = false;
  std::string broken;
};

struct Phase {
  std::string name;
  int share;    // of every ten kills
  bool server;  // against the local server; the others run with the network off
  // Played once from a first start against the server: the folder every run starts from. None: empty.
  std::string baselineScript = {};
  std::vector<std::string> arguments = {};
  std::string script = {};  // none: the run ends by --seconds
  Aim write;                // the write the outcome tells about
  std::vector<Aim> otherWrites = {};
  // Sets the values the run of this number starts from (0 is the run that is let finish).
  std::function<void(engine::Settings&, int run)> prepare;
  std::function<Outcome(const engine::Settings&, int run)> outcome;
};

// Test names and messages name a phase by its name.
void PrintTo(const Phase& phase, std::ostream* out) { *out << phase.name; }

Aim writeOf(const std::string& key) {
  return {"the write of " + key, {"\"key\":\"" + key + "\"", "\"event\":\"settingsWrite\""}, "settings.txt"};
}

// A downloaded file is stored in the frame its request ends.
Aim downloadOf(const std::string& urlEnd, const std::string& file) {
  return {"the download of " + file, {urlEnd + "\",\"outcome\":\"ok\""}, file};
}
Aim mediaDownload(const std::string& file) { return downloadOf("/mobileimages/" + file, file); }

// The first language's flag, tapped once it has risen.
const char* const kFirstStart = "until - scene 1\nwait 1.5\ntap #canvas/8/Body/Tap\nuntil - scene 2\nquit\n";

// Level 4's first quiz holds concepts that only the media server has.
const char* const kServerQuiz =
    "until - scene 2\nwait 1\ntap #canvas/Level4\nuntil - scene 3\nwait 9\ntap #quizButton1\n"
    "until - scene 4\nuntil @ResultDialog active true\nwait 0.5\nquit\n";

// The boy's first tab: item 2 costs one packet of type 1.
const char* const kPurchase =
    "tap #canvas/MarketButton\nwait 0.5\ntap @Market/Panel/ShowcaseScroll/Items/1/Preview\n"
    "wait 1.5\ntap @Market/PurchaseDialog/Yes\nwait 0.5\nquit\n";

Outcome firstOpen(const engine::Settings& settings, int) {
  bool opened = settings.getInt(keys::kFirstOpen, 0) != 0;
  if (opened != settings.hasKey(keys::kSelectedLanguage)) return {opened, "a first open and a language stored apart"};
  if (opened && settings.getInt(keys::kSelectedLanguage, -1) != 0) return {opened, "not the language tapped"};
  return {opened, ""};
}

// A kill in a round must not lose what the first start stored.
Outcome roundSlot(const engine::Settings& settings, int) {
  if (settings.getInt(keys::kFirstOpen, 0) != 1 || settings.getInt(keys::kSelectedLanguage, -1) != 0 ||
      settings.getInt(keys::kContentVersion, -1) != 2)
    return {false, "the first start's values are lost"};
  return {content::slotEarned(settings, 0, 9), ""};
}

// Column 1 turns into a packet of type 2; the run of number n starts with n of them.
void fullColumn(engine::Settings& settings, int run) {
  for (int slot : content::columnSlots(1)) content::earnSlot(settings, 0, slot);
  settings.setInt(keys::packetCount(2), run);
}

Outcome grant(const engine::Settings& settings, int run) {
  int earned = 0;
  for (int slot : content::columnSlots(1)) earned += content::slotEarned(settings, 0, slot);
  int packets = content::packetCount(settings, 2);
  if (earned == 4 && packets == run) return {false, ""};
  if (earned == 0 && packets == run + 1) return {true, ""};
  return {false, std::to_string(earned) + " slots earned with " + std::to_string(packets) + " packets"};
}

void unbought(engine::Settings& settings, int) {
  settings.deleteKey(keys::ownedItems(1, 1));
  settings.setInt(keys::packetCount(1), 1);
}

Outcome purchase(const engine::Settings& settings, int) {
  bool owned = settings.getString(keys::ownedItems(1, 1), "1") == "1,2";
  int packets = settings.getInt(keys::packetCount(1), -1);
  if (packets != (owned ? 0 : 1))
    return {owned, (owned ? "owned with " : "not owned with ") + std::to_string(packets) + " packets"};
  return {owned, ""};
}

const std::vector<Phase>& phases() {
  static const std::vector<Phase> all = {
      {.name = "FirstStart",
       .share = 4,
       .server = true,
       .script = kFirstStart,
       .write = writeOf(keys::kFirstOpen),
       .otherWrites = {writeOf(keys::kContentVersion), downloadOf("/ListLanguages", "categories_2.txt")},
       .prepare = [](engine::Settings&, int) {},
       .outcome = firstOpen},
      {.name = "QuizRound",
       .share = 1,
       .server = true,
       .baselineScript = kFirstStart,
       .arguments = {"--autoplay", "R"},
       .script = kServerQuiz,
       .write = writeOf(keys::wheelSlot(0, 9)),
       .otherWrites = {mediaDownload("kangaroo.png"), mediaDownload("tr_kangaroo.ogg"), mediaDownload("owl.png"),
                       mediaDownload("tr_owl.ogg")},
       .prepare = [](engine::Settings&, int) {},
       .outcome = roundSlot},
      {.name = "PacketGrant",
       .share = 3,
       .server = false,
       .arguments = {"--scene", "3", "--seconds", "4"},
       .write = writeOf(keys::packetCount(2)),
       .prepare = fullColumn,
       .outcome = grant},
      {.name = "Purchase",
       .share = 2,
       .server = false,
       .arguments = {"--scene", "2"},
       .script = kPurchase,
       .write = writeOf(keys::ownedItems(1, 1)),
       .prepare = unbought,
       .outcome = purchase},
  };
  return all;
}

// Where a kill falls: at a random moment of the run, soon after the trace says a write was handed over, in
// the middle of a write (its temporary file is there) or just after one landed (renamed over its file).
enum Moment { AtRandom, AfterHandover, MidWrite, JustLanded, MomentCount };
const char* const kMomentNames[MomentCount] = {"at random", "after a write was handed over", "in the middle of a write",
                                               "just after a write landed"};

// Enough for every moment with every aimed write at least once.
int killsOf(const Phase& phase) {
  const char* asked = std::getenv("BUBBLEQUIZ_KILLS");
  int total = asked ? std::atoi(asked) : 40;
  return std::max(MomentCount * static_cast<int>(phase.otherWrites.size() + 1), total * phase.share / 10);
}

// What the kills found; kept across the phases of one process for the closing line.
struct Tally {
  int kills[MomentCount] = {};
  int endedFirst = 0, landed = 0, tornFiles = 0, brokenValues = 0, menusMissed = 0;
  int temporariesLeft = 0, temporariesKept = 0;

  void add(const Tally& other) {
    for (int m = 0; m < MomentCount; ++m) kills[m] += other.kills[m];
    endedFirst += other.endedFirst, landed += other.landed, tornFiles += other.tornFiles;
    brokenValues += other.brokenValues, menusMissed += other.menusMissed;
    temporariesLeft += other.temporariesLeft, temporariesKept += other.temporariesKept;
  }
  int allKills() const { return std::accumulate(std::begin(kills), std::end(kills), 0); }
  std::string report() const {
    std::string text = std::to_string(allKills()) + " kills (";
    for (int m = 0; m < MomentCount; ++m) text += (m ? ", " : "") + std::to_string(kills[m]) + " " + kMomentNames[m];
    return text + "; " + std::to_string(endedFirst) +
           " runs ended before their kill), the write of the phase landed in " + std::to_string(landed) +
           "; torn files " + std::to_string(tornFiles) + ", broken values " + std::to_string(brokenValues) +
           ", next starts without a menu " + std::to_string(menusMissed) + "; temporaries left by kills " +
           std::to_string(temporariesLeft) + ", still there after the next start " + std::to_string(temporariesKept);
  }
};

Tally& processTally() {
  static Tally tally;
  return tally;
}

class TotalsPrinter : public ::testing::Environment {
 public:
  void TearDown() override {
    if (processTally().allKills() > 0) std::cout << "[kills] all phases: " << processTally().report() << std::endl;
  }
};
const auto* const kTotals = ::testing::AddGlobalTestEnvironment(new TotalsPrinter);

bool seenIn(const Aim& aim, const std::vector<std::string>& lines) {
  std::size_t seen = 0;
  for (const std::string& line : lines)
    if (seen < aim.lines.size() && line.find(aim.lines[seen]) != std::string::npos) ++seen;
  return seen == aim.lines.size();
}

// A write lands within microseconds or, when the disk makes it durable slowly, tens of milliseconds after
// it is handed over: the delays spread evenly over the orders of magnitude between.
std::chrono::microseconds afterHandover(std::mt19937& random) {
  double exponent = std::uniform_real_distribution<double>(1, 5)(random);
  return std::chrono::microseconds(static_cast<long long>(std::pow(10.0, exponent)));
}

class Kills : public ::testing::TestWithParam<Phase> {
 protected:
  void SetUp() override {
    const Phase& phase = GetParam();
    dir_ = testsupport::freshFolder("kills-" + phase.name);
    data_ = dir_ / "data";
    start_ = dir_ / "start";
    fs::create_directories(start_);
    reader_ = std::make_unique<StoredFileReader>(dir_ / "reader");
    if (phase.server) {
      server_ = std::make_unique<tools_test::ServerProcess>(std::vector<std::string>{});
      ASSERT_TRUE(server_->listening()) << server_->firstLine();
      std::string base = "http://127.0.0.1:" + std::to_string(server_->port());
      std::ofstream(dir_ / "config.json") << R"({"contentServerUrl":")" << base << R"(","mediaServerUrl":")" << base
                                          << R"(/mobileimages/","requestTimeoutSeconds":5})";
    }
    if (!phase.script.empty()) std::ofstream(dir_ / "run.script") << phase.script;
    if (!phase.baselineScript.empty()) {
      std::ofstream(dir_ / "baseline.script") << phase.baselineScript;
      GameProcess baseline(arguments(start_, {}, dir_ / "baseline.script"), {});
      ASSERT_EQ(baseline.finish(Clock::now() + std::chrono::minutes(2)).exitCode, 0) << "the baseline run";
      // The background fetch of the first start may have cached some media already: every run fetches
      // them again, so that their downloads fall within it.
      fs::remove_all(start_ / "media");
    }
  }

  std::vector<std::string> arguments(const fs::path& data, const std::vector<std::string>& extra,
                                     const fs::path& script) const {
    std::vector<std::string> all{"--headless", "--seed", "3", "--data-dir", data.string()};
    if (server_) {
      all.insert(all.end(), {"--config", (dir_ / "config.json").string()});
    } else {
      all.insert(all.end(), {"--network", "off"});
    }
    if (!script.empty()) all.insert(all.end(), {"--script", script.string()});
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }
  std::vector<std::string> runArguments() const {
    const Phase& phase = GetParam();
    return arguments(data_, phase.arguments, phase.script.empty() ? fs::path() : dir_ / "run.script");
  }

  // The media folder is made beforehand, so that its writes are watched from the start.
  void prepare(int run) const {
    fs::remove_all(data_);
    fs::copy(start_, data_, fs::copy_options::recursive);
    fs::create_directories(data_ / "media");
    engine::Settings settings(data_ / "settings.txt");
    GetParam().prepare(settings, run);
  }
  std::vector<fs::path> watched() const { return {data_, data_ / "media"}; }

  Outcome outcome(int run) const {
    engine::Settings settings(data_ / "settings.txt");
    return GetParam().outcome(settings, run);
  }

  // Every file that does not read whole fails the test; the count.
  int checkStoredFiles(const std::string& when) const {
    std::vector<std::string> torn = reader_->tornFiles(data_);
    for (const std::string& file : torn) ADD_FAILURE() << when << ": torn " << file;
    return static_cast<int>(torn.size());
  }

  // A start as a child would make it: no scene chosen, no network, the stored values alone. The language
  // screen comes again unless a language is stored with the first open.
  bool nextStartReachesAMenu() const {
    engine::Settings settings(data_ / "settings.txt");
    bool languageChosen = settings.getInt(keys::kFirstOpen, 0) != 0 && settings.hasKey(keys::kSelectedLanguage);
    fs::path script = dir_ / (languageChosen ? "level.script" : "language.script");
    std::ofstream(script) << "until - scene " << (languageChosen ? 2 : 1) << "\nquit\n";
    auto run = testsupport::runProgram(
        "bubblequiz", "--headless --network off --data-dir " + data_.string() + " --script " + script.string());
    return run.code == 0;
  }

  fs::path dir_, data_, start_;
  std::unique_ptr<tools_test::ServerProcess> server_;
  std::unique_ptr<StoredFileReader> reader_;
};

TEST_P(Kills, StoredFilesStayWholeAndTheNextStartReachesAMenu) {
  const Phase& phase = GetParam();
  std::vector<Aim> aims = phase.otherWrites;
  aims.push_back(phase.write);
  // The run that is let finish: its write lands, each aimed write shows in its trace and lands through a
  // temporary, and how long it takes here (a sanitizer build is slower) is the span the random kills
  // fall in, at first.
  prepare(0);
  GameProcess whole(runArguments(), watched());
  ASSERT_TRUE(whole.started());
  RunEnd end = whole.finish(Clock::now() + std::chrono::minutes(2));
  auto span = Clock::now() - whole.began();
  ASSERT_EQ(end.exitCode, 0) << "the whole run";
  Outcome finished = outcome(0);
  ASSERT_TRUE(finished.landed && finished.broken.empty()) << "the whole run: " << finished.broken;
  ASSERT_EQ(checkStoredFiles("after the whole run"), 0);
  for (const Aim& aim : aims) {
    ASSERT_TRUE(seenIn(aim, whole.lines())) << aim.name << " is not in the trace";
    for (bool landed : {false, true})
      ASSERT_NE(std::count(whole.fileEvents().begin(), whole.fileEvents().end(), FileEvent{landed, aim.file}), 0)
          << aim.name << (landed ? " never landed" : " made no temporary");
  }

  std::mt19937 random(20261224);
  Tally tally;
  for (int run = 1; run <= killsOf(phase); ++run) {
    // Every moment comes in turn, and with each of them every aimed write.
    auto moment = static_cast<Moment>(run % MomentCount);
    const Aim& aim = aims[static_cast<std::size_t>(run / MomentCount) % aims.size()];
    SCOPED_TRACE(phase.name + " run " + std::to_string(run) + ", " + kMomentNames[moment] +
                 (moment == AtRandom ? "" : ": " + aim.name));
    prepare(run);
    GameProcess game(runArguments(), watched());
    ASSERT_TRUE(game.started());
    auto giveUp = game.began() + span * 3 + std::chrono::seconds(10);
    game.aimAt(aim);
    switch (moment) {
      case AtRandom:
        game.readUntil(nullptr, game.began() + std::chrono::duration_cast<Clock::duration>(
                                                   span * std::uniform_real_distribution<double>(0, 1)(random)));
        break;
      case AfterHandover:
        if (game.readUntil(&GameProcess::aimReached, giveUp)) std::this_thread::sleep_for(afterHandover(random));
        break;
      case MidWrite:
        game.readUntil(&GameProcess::aimedWriteUnderWay, giveUp);
        break;
      default:
        game.readUntil(&GameProcess::aimedWriteLanded, giveUp);
    }
    bool landedBeforeKill = game.aimedWriteLanded();
    RunEnd killed = game.kill();
    if (killed.killed) {
      ++tally.kills[moment];
    } else {
      EXPECT_EQ(killed.signal, 0) << "the game died of signal " << killed.signal;
      EXPECT_EQ(killed.exitCode, 0) << "the game failed by itself";
      ++tally.endedFirst;
      // Runs grow quicker when the machine grows quieter than it was for the whole run: the random kills
      // keep to the quickest run seen, so that they still fall within the runs.
      span = std::min(span, Clock::now() - game.began());
    }

    tally.tornFiles += checkStoredFiles("after the kill");
    Outcome values = outcome(run);
    if (!values.broken.empty()) {
      ADD_FAILURE() << values.broken;
      ++tally.brokenValues;
    }
    bool phaseWrite = &aim == &aims.back();
    if (phaseWrite && landedBeforeKill && !values.landed) {
      ADD_FAILURE() << "the write landed and its values are not there";
      ++tally.brokenValues;
    }
    tally.landed += values.landed;
    tally.temporariesLeft += static_cast<int>(temporariesIn(data_).size());

    if (!nextStartReachesAMenu()) {
      ADD_FAILURE() << "the next start reached no menu";
      ++tally.menusMissed;
    }
    std::vector<fs::path> kept = temporariesIn(data_);
    for (const fs::path& file : kept) ADD_FAILURE() << "after the next start: " << file;
    tally.temporariesKept += static_cast<int>(kept.size());
    tally.tornFiles += checkStoredFiles("after the next start");
  }
  std::cout << "[kills] " << phase.name << ": " << tally.report() << std::endl;
  processTally().add(tally);
  // Kills fell on both sides of the phase's write, so more than one state was tested.
  EXPECT_GT(tally.landed, 0);
  EXPECT_LT(tally.landed, tally.allKills() + tally.endedFirst);
}

std::string phaseName(const ::testing::TestParamInfo<Phase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Phases, Kills, ::testing::ValuesIn(phases()), phaseName);

}  // namespace
}  // namespace killtest
