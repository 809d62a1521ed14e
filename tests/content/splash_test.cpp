// Start-up against the local server over real HTTP: where the catalogue comes from on each kind of start,
// which version's file is written, and that the splash screen lasts nine seconds whatever happens.
#include "content/server_answers.h"
#include "content/splash_screen.h"
#include "engine/io/files.h"
#include "engine/media/image.h"
#include "engine/scene/object.h"
#include "game_run.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace contenttest;
using tools_test::ServerProcess;

// A one-language catalogue whose language name says where it came from.
std::string catalogueNamed(const std::string& name) {
  // The server's own catalogue form, with the list under "languages". The name is pasted in
  // unescaped, so it must hold no quote or backslash.
  return R"({"languages":[{"language":")" + name + R"(","yesText":"y","noText":"n","levels":[]}]})";
}
// The form of a ListLanguages answer, with the list under "content". Files kept by the game have
// this form too, so tests also plant it as a stored file.
std::string answerNamed(const std::string& name) {
  return R"({"resultCode":"0","content":[{"language":")" + name + R"(","levels":[]}],"resultText":"OK"})";
}

// The name of the first language, which is enough because the served and planted catalogues hold
// just one. A missing or empty catalogue gives "(none)", so a comparison fails with readable text.
std::string languageName(GameRun& game) {
  const auto& languages = game.session().catalogue();
  return languages && !languages->empty() ? languages->front().language : "(none)";
}

// About 9.0167 s. The tests compare with a tolerance of 1e-6, far less than a frame, so ending one
// frame early or late fails.
constexpr double kSplashEnd = 9.0 + 1.0 / 60;  // the frame after the nine seconds end

// Each test gets a new fixture object. The game is built with it but not started, so a test can
// first put settings and stored files in place.
class SplashTest : public ::testing::Test {
 protected:
  // Declared before game_, which is built from it: members are initialised in the order of their
  // declaration.
  fs::path dir_ = testsupport::freshFolder("splash");
  GameRun game_{dir_};

  // Puts the fixture's options behind the test's own. Every such server publishes version 12 and
  // the single language "Served", so stored(12) is where a list fetched in time belongs.
  ServerProcess server(std::vector<std::string> extra = {}) {
    writeFile(dir_ / "served.json", catalogueNamed("Served"));
    extra.insert(extra.end(), {"--content-version", "12", "--catalogue", (dir_ / "served.json").string()});
    return ServerProcess(extra);
  }
  // Leaves the version that an earlier start would have stored. It has to run before start() for
  // that start to count as a later one.
  void setVersion(int version) { engine::Settings(game_.data() / "settings.txt").setInt("JsonVersion", version); }
};

TEST_F(SplashTest, FirstStartWithoutNetworkUsesTheShippedCatalogueThenTheLanguageScreen) {
  game_.start(0, engine::NetworkMode::Off);
  EXPECT_NEAR(game_.runSplash(), kSplashEnd, 1e-6);
  EXPECT_EQ(game_.runtime().sceneIndex(), 1);
  // Ten languages mark the shipped copy, since planted and served catalogues have one.
  EXPECT_EQ(game_.languageCount(), 10u);
  // Both content requests have this in their path, so zero rules out the version check and the
  // list alike.
  EXPECT_EQ(game_.requestsTo("VESKO001"), 0);
  EXPECT_FALSE(fs::exists(game_.stored(-1)));
  EXPECT_NE(game_.trace().find(R"("clip":"Sounds/bolumloop")"), std::string::npos);
}

// Only the planted file holds the name "Stored"; the shipped copy would give another name.
TEST_F(SplashTest, StoredVersionWithoutNetworkReadsTheStoredFile) {
  setVersion(7);
  writeFile(game_.stored(7), answerNamed("Stored"));
  game_.start(0, engine::NetworkMode::Off);
  game_.runSplash();
  EXPECT_EQ(languageName(game_), "Stored");
}

// Unlike a start with no version at all, this one does try the list request. Its failure must
// neither lengthen the splash nor leave a file behind.
TEST_F(SplashTest, StoredVersionWithoutNetworkOrFileFallsBackToTheShippedCopy) {
  setVersion(7);
  game_.start(0, engine::NetworkMode::Off);
  EXPECT_NEAR(game_.runSplash(), kSplashEnd, 1e-6);
  EXPECT_EQ(game_.languageCount(), 10u);  // the language list request failed: the shipped copy serves
  EXPECT_FALSE(fs::exists(game_.stored(7)));
}

// The answer comes after one second, inside the two-second wait, so 12 is known before the list is
// stored.
TEST_F(SplashTest, VersionWithinTwoSecondsStoresTheListUnderThatVersionAndTheNextStartReadsIt) {
  auto s = server({"--delay-version", "1"});
  ASSERT_TRUE(s.listening());
  game_.start(s.port(), engine::NetworkMode::On);
  EXPECT_NEAR(game_.runSplash(), kSplashEnd, 1e-6);
  EXPECT_EQ(languageName(game_), "Served");
  EXPECT_EQ(game_.requestsTo("ListLanguages"), 1);
  ASSERT_TRUE(fs::exists(game_.stored(12)));
  EXPECT_FALSE(fs::exists(game_.stored(-1)));
  EXPECT_NE(readFile(game_.stored(12)).find("\"Served\""), std::string::npos);

  // Next start: the stored file serves, with or without a network; with one, the version is still asked.
  game_.stop();  // one game at a time on a data folder
  // Each pass builds and destroys its own GameRun, so the two starts never overlap on the folder.
  for (auto network : {engine::NetworkMode::On, engine::NetworkMode::Off}) {
    GameRun again(dir_);
    again.start(s.port(), network);
    again.runSplash();
    EXPECT_EQ(languageName(again), "Served");
    EXPECT_EQ(again.requestsTo("ListLanguages"), 0);
    EXPECT_EQ(again.requestsTo("GetVersion"), network == engine::NetworkMode::On ? 1 : 0);
  }
}

// Three seconds is past the two-second wait: the list goes under 11, the version known at the
// start, while the late 12 only reaches the settings.
TEST_F(SplashTest, VersionAfterTwoSecondsStoresTheListUnderTheOldVersion) {
  auto s = server({"--delay-version", "3"});
  setVersion(11);
  game_.start(s.port(), engine::NetworkMode::On);
  game_.runSplash();
  EXPECT_EQ(languageName(game_), "Served");
  EXPECT_TRUE(fs::exists(game_.stored(11)));
  EXPECT_FALSE(fs::exists(game_.stored(12)));
  EXPECT_EQ(game_.runtime().settings().getInt("JsonVersion", -1), 12);  // stored all the same, for next time

  game_.stop();
  // The settings now say 12 but only the file for 11 exists. That older file is not used: the list
  // request fails without a network and the ten shipped languages appear, not the single "Served".
  GameRun offline(dir_);
  offline.start(0, engine::NetworkMode::Off);
  offline.runSplash();
  EXPECT_EQ(offline.requestsTo("ListLanguages"), 1);  // categories_12.txt does not exist yet
  EXPECT_EQ(offline.languageCount(), 10u);
}

// A list kept under no known version would shadow every later one while the version check fails.
TEST_F(SplashTest, WithoutAKnownVersionTheListIsUsedButNotKept) {
  // The version check fails and no version was stored before, so the game has only -1 to go by.
  auto s = server({"--fail-version", "500"});
  // A file planted under -1 must be neither read nor left: the name has to be "Served", and the
  // file has to be gone afterwards.
  writeFile(game_.stored(-1), answerNamed("Stale"));
  game_.start(s.port(), engine::NetworkMode::On);
  game_.runSplash();
  EXPECT_EQ(languageName(game_), "Served");
  EXPECT_FALSE(fs::exists(game_.stored(-1)));

  game_.stop();
  GameRun late(dir_);  // the check fails again, and the list is asked again
  late.start(s.port(), engine::NetworkMode::On);
  late.runSplash();
  EXPECT_EQ(late.requestsTo("ListLanguages"), 1);
  EXPECT_FALSE(fs::exists(late.stored(-1)));
}

// No version is set beforehand, so the game can pick this file only after the server has answered
// 12. The version is settled before the stored file is looked for.
TEST_F(SplashTest, NetworkStartWithAStoredFileForTheVersionMakesNoListRequest) {
  auto s = server();
  writeFile(game_.stored(12), answerNamed("Stored"));
  game_.start(s.port(), engine::NetworkMode::On);
  game_.runSplash();
  EXPECT_EQ(languageName(game_), "Stored");
  EXPECT_EQ(game_.requestsTo("ListLanguages"), 0);
}

// The reverse of the desktop case above: the same planted file does not stop the list request. The
// fetched list is used for this run, yet the file keeps its old text.
TEST_F(SplashTest, WebBuildAlwaysAsksForTheListAndKeepsAnExistingFile) {
  auto s = server();
  writeFile(game_.stored(12), answerNamed("Stored"));
  game_.start(s.port(), engine::NetworkMode::On, engine::Platform::Web);
  game_.runSplash();
  EXPECT_EQ(languageName(game_), "Served");
  EXPECT_NE(readFile(game_.stored(12)).find("Stored"), std::string::npos);
}

TEST_F(SplashTest, VersionWithBlanksAroundTheNumberIsAccepted) {
  auto s = server({"--version-blanks"});
  game_.start(s.port(), engine::NetworkMode::On);
  game_.runSplash();
  EXPECT_EQ(game_.runtime().settings().getInt("JsonVersion", -1), 12);
  EXPECT_TRUE(fs::exists(game_.stored(12)));
}

// The version comes after the two-second wait, and the list takes twelve seconds from its request,
// so it cannot arrive within the nine.
TEST_F(SplashTest, SplashLastsNineSecondsEvenWhenTheServerNeverAnswersInTime) {
  auto s = server({"--delay-version", "4", "--delay-languages", "12"});
  game_.start(s.port(), engine::NetworkMode::On);
  EXPECT_NEAR(game_.runSplash(), kSplashEnd, 1e-6);
  EXPECT_EQ(game_.languageCount(), 10u);  // nothing arrived in time: the shipped copy serves
  EXPECT_FALSE(fs::exists(game_.stored(-1)));
}

TEST_F(SplashTest, ItsBarFillsOverTheNineSeconds) {
  game_.start(0, engine::NetworkMode::Off);
  // Looked up after start(), when the scene exists. The pointer belongs to the splash scene and is
  // not used once that scene has ended.
  const auto* bar = engine::objectAtPath(game_.runtime().scene(), "Canvas/Progress/Fill")->get<engine::Image>();
  // The fill is time / 9: 0.25 at 2.25 s, 0.5 at 4.5 s, about 0.89 at 8 s. The tolerance of 0.01
  // is 0.09 s, some five frames. The times must rise, as the game only runs forward.
  for (double at : {0.0, 2.25, 4.5, 8.0}) {
    game_.runUntil([&] { return game_.time() >= at; }, 10);
    EXPECT_NEAR(bar->fillAmount, at / 9, 0.01) << "at " << at << " s";
  }
  game_.screenshot("splash-progress");
  // 8.99 / 9 is about 0.999, and the splash scene is still there to be read.
  game_.runUntil([&] { return game_.time() >= 8.99; }, 10);
  EXPECT_NEAR(bar->fillAmount, 1, 0.01) << "full as the screen changes";
  // runSplash() gives the time since the start, not the length of this call, so the earlier runs
  // count in it.
  EXPECT_NEAR(game_.runSplash(), kSplashEnd, 1e-6) << "the nine seconds stay";
}

TEST_F(SplashTest, LaterStartGoesToTheLevelScreenWithTheStoredLanguage) {
  {
    // The block ends this object before the game opens the same settings file.
    engine::Settings settings(game_.data() / "settings.txt");
    settings.setInt("firstOpen", 1);
    settings.setInt("selectedLang", 3);
    settings.setInt("AvatarNumber", 0);
  }
  game_.start(0, engine::NetworkMode::Off);
  game_.runSplash();
  EXPECT_EQ(game_.runtime().sceneIndex(), 2);
  EXPECT_EQ(game_.session().place().language, 3);
  EXPECT_EQ(game_.session().place().avatar, content::Avatar::Girl);
}

// firstOpen alone does not skip the language screen; selectedLang has to be stored as well.
TEST_F(SplashTest, AFirstOpenStoredWithoutItsLanguageAsksForTheLanguageAgain) {
  {
    engine::Settings settings(game_.data() / "settings.txt");
    settings.setInt("firstOpen", 1);
  }
  game_.start(0, engine::NetworkMode::Off);
  game_.runSplash();
  EXPECT_EQ(game_.runtime().sceneIndex(), 1);
}

// The version is known and its file exists, but the text breaks off inside a name. Being there is
// not enough: the list is asked for, and the readable answer overwrites the file.
TEST_F(SplashTest, AnUnreadableStoredFileIsReplacedByAReadableAnswer) {
  auto s = server();
  setVersion(12);
  writeFile(game_.stored(12), R"({"resultCode":"0","content":[{"language":"Cut)");
  game_.start(s.port(), engine::NetworkMode::On);
  game_.runSplash();
  EXPECT_EQ(languageName(game_), "Served");
  EXPECT_NE(readFile(game_.stored(12)).find("\"Served\""), std::string::npos);
}

TEST_F(SplashTest, ServerErrorsStoreNothing) {
  for (std::string failure : {"500", "drop"}) {
    // Both passes share the data folder, so a file left by the first must not be taken for one
    // stored by the second. Removing a file that is not there is no error.
    fs::remove(game_.stored(12));
    // Only the list fails. The version check still answers 12, so stored(12) is where a wrongly
    // kept answer would appear.
    auto s = server({"--fail-languages", failure});
    GameRun run(dir_);
    run.start(s.port(), engine::NetworkMode::On);
    run.runSplash();
    EXPECT_FALSE(fs::exists(game_.stored(12))) << failure;
    EXPECT_EQ(run.languageCount(), 10u) << failure;
  }
}

// Answers that no server of ours sends, from a tiny server of the test's own.
TEST_F(SplashTest, BrokenAnswersNeitherCrashNorStoreAnything) {
  // Balanced brackets, 100000 levels deep: a parser that calls itself for each level could run out
  // of stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The truncated answer ends after 40 characters, right behind the key "language". In the invalid
  // UTF-8, C3 opens a two-byte character that 28 cannot complete. The oversized one is proper JSON
  // with 2 MiB of blanks, and the last has the catalogue's form where an answer's is due.
  const std::vector<std::pair<std::string, std::string>> answers = {
      {"malformed", R"({"content":[{"language":)"},
      {"truncated", answerNamed("Cut").substr(0, 40)},
      {"invalid UTF-8", "{\"content\":[{\"language\":\"\xC3\x28\",\"levels\":[]}]}"},
      {"deep", "{\"content\":" + deep + "}"},
      {"over the size cap", "{\"content\":[" + std::string(2u << 20, ' ') + "]}"},
      {"no languages", R"({"resultCode":"0","content":[],"resultText":"OK"})"},
      {"no content", R"({"languages":[]})"},
  };
  for (const auto& answer : answers) {
    const std::string& what = answer.first;
    const std::string& body = answer.second;
    httplib::Server server;
    server.Get("/VESKO001_Zubrik_JSON/GetVersion", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(R"({"currentVersion":5})", "application/json");
    });
    // The handler keeps a reference to body, which stays valid because answers outlives the server
    // and its thread.
    server.Get("/VESKO001_Zubrik_JSON/ListLanguages",
               [&body](const httplib::Request&, httplib::Response& r) { r.set_content(body, "application/json"); });
    // Binding before the thread starts makes the port known here, so the game can be given it at
    // once.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    {
      // A new folder for each case, so no version or file carries over. The block ends the game
      // before its server stops. The checks inside are EXPECTs: an ASSERT would return past stop()
      // and join().
      GameRun run(testsupport::freshFolder("broken"));
      run.start(port, engine::NetworkMode::On);
      run.runSplash();
      EXPECT_FALSE(fs::exists(run.stored(5))) << what;
      EXPECT_EQ(run.languageCount(), 10u) << what;  // nothing of it was taken: the shipped copy serves
    }
    // stop() makes listen_after_bind() return, and only then can join() finish. A thread destroyed
    // without being joined would end the whole test program.
    server.stop();
    serving.join();
  }
}

std::optional<int> versionIn(const std::string& answer) {
  const auto read = content::readContentVersionAnswer(answer);
  return read ? std::optional(read->currentVersion) : std::nullopt;
}

// The number must be bare, whole, not negative, within int and closed by the brace. A leading plus
// is taken although JSON has no such number, and 0 is the lowest version accepted.
TEST(VersionAnswer, NumberIsReadAfterTheKeyUpToTheBrace) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {R"({"currentVersion":12})", 12},
      {R"({"currentVersion": 12 })", 12},
      {R"({"a":1,"currentVersion":-3})", std::nullopt},  // a negative one would pass for "no version known"
      {R"({"currentVersion":0})", 0},
      {R"({"currentVersion":+4})", 4},
      {R"({"currentVersion":"12"})", std::nullopt},
      {R"({"currentVersion":12)", std::nullopt},
      {R"({"currentVersion":1 2})", std::nullopt},
      {R"({"currentVersion":99999999999})", std::nullopt},
      {R"({"version":12345678901234})", std::nullopt},  // without the key nothing is read from elsewhere
      {R"(currentVersion)", std::nullopt},
      {"", std::nullopt},
  };
  for (auto& [answer, expected] : cases) EXPECT_EQ(versionIn(answer), expected) << answer;
}

}  // namespace
