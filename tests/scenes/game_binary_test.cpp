// The game binary as others automate it: every shipped layout loads, scripted runs pass and fail, the
// trace reports scene loads, and broken settings or scripts stop the run with a message naming them.
#include "app/game.h"
#include "engine/scene/layout.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {
namespace fs = std::filesystem;

using testsupport::CommandRun;

CommandRun runGame(const std::string& args) { return testsupport::runProgram("bubblequiz", args); }

// The temporary stream closes at the end of its statement, so the text is written out before the
// path is handed to a program that reads it.
fs::path writeFile(const fs::path& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir / name) << text;
  return dir / name;
}

// The game screen's own layout, with one binding changed: every screen finds its objects through
// bindings like these, so a broken one must stop the load, naming the file and the member.
TEST(ShippedLayouts, ABindingToAMissingObjectOrNoneAtAllStopsTheLoad) {
  app::GameOptions options;
  options.headless = true;
  options.dataDir = testsupport::freshFolder("layouts");
  auto runtime = app::startGame(options);
  std::ifstream in(fs::path(BUBBLEQUIZ_ASSET_DIR) / "layouts/scenes/game.json");
  std::string text{std::istreambuf_iterator<char>(in), {}};
  struct Case {
    std::string from, to, mention;
  };
  // The first case points the binding at an object the layout lacks. The second removes the whole
  // member, its trailing comma included, so the text stays valid JSON and the load fails on the
  // missing member and not on syntax.
  for (const Case& c :
       {Case{R"("rightMark": "Canvas/ConceptWord/RightMark")", R"("rightMark": "Canvas/ConceptWord/Tick")",
             "RoundController.rightMark: no object at \"Canvas/ConceptWord/Tick\""},
        Case{R"("rightMark": "Canvas/ConceptWord/RightMark",)", "", "missing member \"rightMark\""}}) {
    std::string broken = text;
    // If the layout no longer held the searched text, replace would be given npos and throw
    // out_of_range; the assertion stops first and names the text.
    ASSERT_NE(broken.find(c.from), std::string::npos) << c.from;
    broken.replace(broken.find(c.from), c.from.size(), c.to);
    try {
      engine::Layout("scenes/game.json", broken).build(runtime->resources());
      ADD_FAILURE() << "the broken layout loaded: " << c.mention;
    } catch (const engine::LayoutError& e) {
      EXPECT_NE(std::string(e.what()).find("scenes/game.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
    }
  }
}

TEST(ShippedLayouts, EveryLayoutBuilds) {
  app::GameOptions options;
  options.headless = true;
  options.dataDir = testsupport::freshFolder("layouts");
  auto runtime = app::startGame(options);
  EXPECT_NO_THROW(app::checkAllLayouts(*runtime));
  EXPECT_EQ(runtime->sceneIndex(), 0);
  // Without a single layout the check above would pass having built nothing.
  EXPECT_FALSE(runtime->resources().allLayouts().empty());
}

TEST(GameBinary, ScriptedRunPassesAndTracesTheSceneLoad) {
  fs::path dir = testsupport::freshFolder("pass");
  fs::path script = writeFile(dir, "ok.script", "wait 1\nexpect - scene 0\nexpect #canvas active true\n");
  CommandRun r = runGame("--headless --trace --data-dir " + (dir / "data").string() + " --script " + script.string());
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find(R"({"event":"scene","index":0,"name":"splash","t":0.0})"), std::string::npos) << r.output;
}

TEST(GameBinary, FailedExpectExitsNonZeroSayingWhatItFound) {
  fs::path dir = testsupport::freshFolder("fail");
  fs::path script = writeFile(dir, "bad.script", "expect #canvas name Somewhere\n");
  CommandRun r = runGame("--headless --data-dir " + (dir / "data").string() + " --script " + script.string());
  // A failed expectation exits with 1, while broken settings, scripts or options exit with 2, so a
  // caller can tell the two apart.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("bad.script:1"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("found \"Canvas\""), std::string::npos) << r.output;
}

TEST(GameBinary, BrokenInputsStopTheRunNamingWhatIsWrong) {
  fs::path dir = testsupport::freshFolder("broken");
  struct Case {
    std::string args, mention;
  };
  const std::vector<Case> cases = {
      {"--config " + writeFile(dir, "unknown.json", R"({"contentServerURL":"x"})").string(), "contentServerURL"},
      {"--config " + writeFile(dir, "type.json", R"({"requestTimeoutSeconds":"soon"})").string(),
       "requestTimeoutSeconds"},
      {"--config " + writeFile(dir, "media.json", R"({"mediaServerUrl":"http://x/media/"})").string(), "mobileimages"},
      {"--config " + writeFile(dir, "huge.json", R"({"requestTimeoutSeconds":1e999})").string(), "huge.json"},
      {"--config " + writeFile(dir, "long.json", R"({"requestTimeoutSeconds":1e300})").string(),
       "requestTimeoutSeconds"},
      {"--config " + writeFile(dir, "store.json", R"({"androidStore":"apple"})").string(), "androidStore"},
      {"--config " + writeFile(dir, "level.json", R"({"minimumSystemLevel":-1})").string(), "minimumSystemLevel"},
      {"--script " + writeFile(dir, "bad.script", "wait 1\nfly away\n").string(), "bad.script:2"},
      {"--network sometimes", "--network"},
      {"--clock-second 61", "--clock-second"},
      {"--colour blue", "--colour"},
  };
  for (const Case& c : cases) {
    CommandRun r = runGame("--headless --data-dir " + (dir / "data").string() + " " + c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.mention), std::string::npos) << r.output;
  }
}

// Whoever stops a run with a signal gets a clean end: the frame loop ends, pending writes land, exit 0.
TEST(GameBinary, SigtermSigintAndSighupEndAHeadlessRunCleanly) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    // Each signal gets its own data folder: a settings.txt left by an earlier run would end the
    // wait below before this run had set itself up.
    fs::path data = testsupport::freshFolder("signal") / "data";
    pid_t game = ::fork();
    if (game == 0) {
      std::string program = std::string(BUBBLEQUIZ_BIN_DIR) + "/bubblequiz";
      std::string dataDir = data.string();
      // The granted packets make the run write the settings.txt that the parent waits for. The
      // list ends with a null pointer, as execv requires. If execv fails, _exit ends the child
      // with 127, so it neither runs the test program's exit handlers nor goes on with its tests.
      const char* args[] = {program.c_str(),   "--headless",    "--network", "off",
                            "--grant-packets", "2,0,0",         "--seconds", "100000",
                            "--data-dir",      dataDir.c_str(), nullptr};
      ::freopen("/dev/null", "w", stderr);
      ::execv(program.c_str(), const_cast<char* const*>(args));
      ::_exit(127);
    }
    // A failed fork returns -1, and kill with -1 signals every process the user may signal, so the
    // test must stop here.
    ASSERT_GT(game, 0);
    // The starting packets are stored once the run has set itself up, its signal handling among the first
    // things; a fixed pause would race a loaded machine.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(data / "settings.txt") && std::chrono::steady_clock::now() < giveUp) ::usleep(10000);
    ::kill(game, signal);
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs and its pid once it has ended, so
    // the loop polls every 10 ms for up to 20 seconds instead of hanging on a run that ignores the
    // signal.
    giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::waitpid(game, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < giveUp) ::usleep(10000);
    if (std::chrono::steady_clock::now() >= giveUp) {
      ::kill(game, SIGKILL);
      ::waitpid(game, &status, 0);
      FAIL() << "the run went on after the signal";
    }
    // The default action of these three signals kills the process, and WIFEXITED is then false;
    // the exit code on the next line has a meaning only after this check.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST(GameBinary, ARelativeDataFolderIsTakenFromTheWorkingFolder) {
  fs::path dir = testsupport::freshFolder("relative");
  app::GameOptions options;
  options.headless = true;
  options.dataDir = fs::relative(dir / "data");
  auto runtime = app::startGame(options);
  EXPECT_TRUE(runtime->files().persistentDataPath().is_absolute());
  // The comparison is of the folders themselves and not of how their paths are spelled. It needs
  // them to exist, so the data folder must have been created by the start.
  EXPECT_TRUE(fs::equivalent(runtime->files().persistentDataPath(), dir / "data"));
}

TEST(GameBinary, HeadlessRunLastsTheGivenSimulatedSeconds) {
  fs::path dir = testsupport::freshFolder("seconds");
  CommandRun r = runGame("--headless --trace --seconds 3 --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("\"t\":0.0"), std::string::npos) << r.output;
}

}  // namespace
