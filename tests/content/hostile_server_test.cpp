// Start-up and the first menu against a server that answers one kind of request (the version, the
// language list or a media file) in one hostile way: nothing of that answer is kept, what was stored
// before stays, the splash screen still leaves on time for its menu, and the failure is in the log.
#include "content/deployment.h"
#include "content/media_cache.h"
#include "content/stored_keys.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace {

using namespace contenttest;
using tools_test::ServerProcess;

constexpr double kSplashEnd = 9.0 + 1.0 / 60;  // the frame after the nine seconds end
constexpr int kServedVersion = 12;
constexpr int kStoredVersion = 11;  // what an earlier start kept, on a later start
constexpr double kRequestTimeoutSeconds = 3;
const std::string kFlag = "hostile_flag.png";  // shipped nowhere: only the media server has it

enum class Start { First, Later };

struct Failure {
  std::string how;      // as --fail-KIND takes it; empty for a healthy server
  std::string outcome;  // how the game's request ends, as the trace says
};

const std::vector<Failure> kFailures{
    {"html", "ok"},  // a whole answer, of no use
    {"cut", "error"},
    {"drip", "timeout"},
    {"endless", "error"},  // over the size cap
    {"redirect-loop", "error"},
    {"redirect-file", "error"},  // never followed: no bytes of the local file
    {"hang", "timeout"},
};

struct HostileCase {
  Failure failure;
  std::string kind;  // version, languages or media; empty for a healthy server
  Start start;
};

std::vector<HostileCase> hostileCases() {
  std::vector<HostileCase> cases;
  for (Start start : {Start::First, Start::Later}) {
    cases.push_back({{"", "ok"}, "", start});
    for (const std::string kind : {"version", "languages", "media"})
      for (const Failure& failure : kFailures) cases.push_back({failure, kind, start});
  }
  return cases;
}

// How ctest and a failure name the case, instead of its bytes.
void PrintTo(const HostileCase& c, std::ostream* out) {
  *out << (c.kind.empty() ? std::string("a healthy server") : "--fail-" + c.kind + " " + c.failure.how)
       << (c.start == Start::First ? ", first start" : ", later start");
}

std::string caseName(const ::testing::TestParamInfo<HostileCase>& info) {
  const HostileCase& c = info.param;
  std::string name = (c.kind.empty() ? std::string("healthy") : c.kind + "_" + c.failure.how) +
                     (c.start == Start::First ? "_firstStart" : "_laterStart");
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// The server's language list and an earlier start's stored copy, told apart by the language's name; both
// name the flag that only the media server has, so either one makes the menu ask for it.
std::string catalogueNamed(const std::string& name) {
  return R"({"languages":[{"language":")" + name + R"(","languageImageName":")" + kFlag +
         R"(","yesText":"y","noText":"n","levels":[]}]})";
}
std::string answerNamed(const std::string& name) {
  nlohmann::ordered_json catalogue = nlohmann::ordered_json::parse(catalogueNamed(name));
  return R"({"resultCode":"0","content":)" + catalogue["languages"].dump() + R"(,"resultText":"OK"})";
}

// The marks of each kind in a log line or a request's URL (the market server has a GetVersion of its own).
std::string markOf(const std::string& kind) {
  if (kind == "version") return "_Zubrik_JSON/GetVersion";
  if (kind == "languages") return "_Zubrik_JSON/ListLanguages";
  return "/mobileimages/" + kFlag;
}
std::string logMarkOf(const std::string& kind) { return kind == "media" ? kFlag : markOf(kind); }

class HostileServer : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    writeFile(dir_ / "served.json", catalogueNamed("Served"));
    fs::create_directories(dir_ / "media");
    fs::copy_file(fs::path(BUBBLEQUIZ_TEST_DATA_DIR) / "pictures/green_blue_over_white.png", dir_ / "media" / kFlag);
    if (GetParam().start == Start::Later) {
      fs::create_directories(dir_ / "data");
      engine::Settings settings(dir_ / "data" / "settings.txt");
      settings.setInt(content::keys::kFirstOpen, 1);
      settings.setInt(content::keys::kSelectedLanguage, 0);
      settings.setInt(content::keys::kContentVersion, kStoredVersion);
      writeFile(storedList(kStoredVersion), answerNamed("Stored"));
    }
    engine::log().clear();
  }

  std::vector<std::string> serverOptions() const {
    std::vector<std::string> options{"--content-version", std::to_string(kServedVersion),
                                     "--catalogue",       (dir_ / "served.json").string(),
                                     "--media-dir",       (dir_ / "media").string()};
    if (!GetParam().kind.empty()) options.insert(options.end(), {"--fail-" + GetParam().kind, GetParam().failure.how});
    return options;
  }

  fs::path storedList(int version) const { return dir_ / "data" / ("categories_" + std::to_string(version) + ".txt"); }

  std::set<std::string> storedLists() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "data"))
      if (entry.path().filename().string().starts_with("categories_")) names.insert(entry.path().filename().string());
    return names;
  }

  bool faulted(const std::string& kind) const { return GetParam().kind == kind; }

  fs::path dir_ = testsupport::freshFolder("hostile");
};

// The outcomes of the game's requests whose URL holds `mark`, in the order they ended.
std::vector<std::string> outcomesOf(const std::string& trace, const std::string& mark) {
  std::vector<std::string> outcomes;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    auto event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_object() && event.value("event", "") == "request" &&
        event.value("url", "").find(mark) != std::string::npos)
      outcomes.push_back(event.value("outcome", ""));
  }
  return outcomes;
}

TEST_P(HostileServer, NothingOfTheAnswerIsKeptAndTheMenuComesOnTime) {
  const HostileCase& c = GetParam();
  const bool later = c.start == Start::Later;
  ServerProcess server(serverOptions());
  ASSERT_TRUE(server.listening()) << server.firstLine();
  GameRun game(dir_);
  // Still longer than the two seconds the splash screen gives the version, so a held check outlasts them.
  game.requestTimeoutSeconds = kRequestTimeoutSeconds;
  game.start(server.port(), engine::NetworkMode::On);

  EXPECT_NEAR(game.runSplash(), kSplashEnd, 1e-6);
  EXPECT_EQ(game.runtime().sceneIndex(), later ? 2 : 1);
  // The menu asks for the flag at once; its request ends within the media patience.
  game.runFor(content::kMediaPatienceSeconds + 1);
  EXPECT_EQ(game.runtime().sceneIndex(), later ? 2 : 1);

  // Which catalogue the menus got: without the list, the stored copy of the known version or the shipped one.
  const auto& catalogue = game.session().catalogue();
  ASSERT_TRUE(catalogue && !catalogue->empty());
  const std::string expectedLanguage = faulted("languages")          ? catalogue->front().language
                                       : later && faulted("version") ? "Stored"
                                                                     : "Served";
  EXPECT_EQ(catalogue->front().language, expectedLanguage);
  if (faulted("languages")) {
    EXPECT_EQ(game.languageCount(), 10u);  // the shipped copy
  }

  // The version is kept only from a good answer; without one, an earlier start's stays.
  engine::Settings& settings = game.runtime().settings();
  const int expectedVersion = !faulted("version") ? kServedVersion : later ? kStoredVersion : -1;
  EXPECT_EQ(settings.getInt(content::keys::kContentVersion, -1), expectedVersion);
  EXPECT_EQ(settings.hasKey(content::keys::kFirstOpen), later);

  // A list is kept only when both the version and the list came whole; an earlier one is never touched.
  std::set<std::string> expectedLists;
  if (later) expectedLists.insert("categories_" + std::to_string(kStoredVersion) + ".txt");
  if (!faulted("version") && !faulted("languages"))
    expectedLists.insert("categories_" + std::to_string(kServedVersion) + ".txt");
  EXPECT_EQ(storedLists(), expectedLists);
  if (later) {
    EXPECT_EQ(readFile(storedList(kStoredVersion)), answerNamed("Stored"));
  }

  // The flag is kept only when it came whole, from a catalogue that names it. The background fetch asks for
  // it while the splash plays; the menu asks again only when that failed.
  const bool flagAsked = !faulted("languages");
  const int flagRequests = !flagAsked ? 0 : faulted("media") ? 2 : 1;
  EXPECT_EQ(game.requestsTo(markOf("media")), flagRequests);
  const fs::path cached = game.data() / "media" / kFlag;
  if (flagAsked && !faulted("media")) {
    EXPECT_EQ(readFile(cached), readFile(dir_ / "media" / kFlag));
  } else {
    EXPECT_FALSE(fs::exists(cached));
  }
  EXPECT_FALSE(fs::exists(game.data() / kFlag));

  // The failing request ended as the failure makes it end, and only its kind has a line in the log.
  const std::vector<std::string> lines = engine::log().lines();
  auto logged = [&lines](const std::string& mark) {
    return std::any_of(lines.begin(), lines.end(),
                       [&mark](const std::string& line) { return line.find(mark) != std::string::npos; });
  };
  std::string logText;
  for (const auto& line : lines) logText += line + "\n";
  for (const std::string kind : {"version", "languages", "media"}) {
    EXPECT_EQ(logged(logMarkOf(kind)), faulted(kind)) << kind << " in the log:\n" << logText;
    if (faulted(kind)) {
      const std::size_t requests = kind == "media" ? flagRequests : 1;
      EXPECT_EQ(outcomesOf(game.trace(), markOf(kind)), std::vector<std::string>(requests, c.failure.outcome)) << kind;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFailure, HostileServer, ::testing::ValuesIn(hostileCases()), caseName);

// With the shipped time limit the splash screen leaves before the version check and the list give up on
// a server that holds them: it goes on without them, and the log still names both.
TEST(HostileServerWithShippedLimits, RequestsTheSplashLeavesUnansweredAreLogged) {
  fs::path dir = testsupport::freshFolder("held");
  writeFile(dir / "served.json", catalogueNamed("Served"));
  ServerProcess server(
      {"--catalogue", (dir / "served.json").string(), "--fail-version", "hang", "--fail-languages", "hang"});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  engine::log().clear();
  GameRun game(dir);
  game.requestTimeoutSeconds = content::Deployment{}.requestTimeoutSeconds;
  game.start(server.port(), engine::NetworkMode::On);
  EXPECT_NEAR(game.runSplash(), kSplashEnd, 1e-6);
  EXPECT_EQ(game.runtime().sceneIndex(), 1);
  EXPECT_EQ(game.languageCount(), 10u);
  EXPECT_FALSE(game.runtime().settings().hasKey(content::keys::kContentVersion));
  EXPECT_FALSE(fs::exists(game.stored(-1)));
  const std::vector<std::string> lines = engine::log().lines();
  for (const std::string kind : {"version", "languages"}) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(markOf(kind)) != std::string::npos;
    })) << kind;
  }
}

}  // namespace
