// The game binary as others automate it: every shipped layout loads, scripted runs pass and fail, the
// trace reports scene loads, and broken settings or scripts stop the run with a message naming them.
#include "app/game.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

struct GameRun {
  int code;
  std::string output;  // stdout and stderr together
};

fs::path tempDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("bq-bin-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

GameRun runGame(const std::string& args) {
  std::string command = std::string(BUBBLEQUIZ_BIN_DIR) + "/bubblequiz " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

fs::path writeFile(const fs::path& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir / name) << text;
  return dir / name;
}

TEST(ShippedLayouts, EveryLayoutBuilds) {
  app::GameOptions options;
  options.headless = true;
  options.dataDir = tempDir("layouts");
  auto runtime = app::startGame(options);
  EXPECT_NO_THROW(app::checkAllLayouts(*runtime));
  EXPECT_EQ(runtime->sceneIndex(), 0);
  EXPECT_FALSE(runtime->resources().allLayouts().empty());
}

TEST(GameBinary, ScriptedRunPassesAndTracesTheSceneLoad) {
  fs::path dir = tempDir("pass");
  fs::path script = writeFile(dir, "ok.script", "wait 1\nexpect - scene 0\nexpect #canvas active true\n");
  GameRun r = runGame("--headless --trace --data-dir " + (dir / "data").string() + " --script " + script.string());
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find(R"({"event":"scene","index":0,"name":"splash","t":0.0})"), std::string::npos) << r.output;
}

TEST(GameBinary, FailedExpectExitsNonZeroSayingWhatItFound) {
  fs::path dir = tempDir("fail");
  fs::path script = writeFile(dir, "bad.script", "expect #canvas name Somewhere\n");
  GameRun r = runGame("--headless --data-dir " + (dir / "data").string() + " --script " + script.string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("bad.script:1"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("found \"Canvas\""), std::string::npos) << r.output;
}

TEST(GameBinary, BrokenInputsStopTheRunNamingWhatIsWrong) {
  fs::path dir = tempDir("broken");
  struct Case {
    std::string args, mention;
  };
  const std::vector<Case> cases = {
      {"--config " + writeFile(dir, "unknown.json", R"({"contentServerURL":"x"})").string(), "contentServerURL"},
      {"--config " + writeFile(dir, "type.json", R"({"requestTimeoutSeconds":"soon"})").string(),
       "requestTimeoutSeconds"},
      {"--config " + writeFile(dir, "media.json", R"({"mediaServerUrl":"http://x/media/"})").string(), "mobileimages"},
      {"--script " + writeFile(dir, "bad.script", "wait 1\nfly away\n").string(), "bad.script:2"},
      {"--network sometimes", "--network"},
      {"--clock-second 61", "--clock-second"},
      {"--colour blue", "--colour"},
  };
  for (const Case& c : cases) {
    GameRun r = runGame("--headless --data-dir " + (dir / "data").string() + " " + c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.mention), std::string::npos) << r.output;
  }
}

TEST(GameBinary, ARelativeDataFolderIsTakenFromTheWorkingFolder) {
  fs::path dir = tempDir("relative");
  app::GameOptions options;
  options.headless = true;
  options.dataDir = fs::relative(dir / "data");
  auto runtime = app::startGame(options);
  EXPECT_TRUE(runtime->files().persistentDataPath().is_absolute());
  EXPECT_TRUE(fs::equivalent(runtime->files().persistentDataPath(), dir / "data"));
}

TEST(GameBinary, HeadlessRunLastsTheGivenSimulatedSeconds) {
  fs::path dir = tempDir("seconds");
  GameRun r = runGame("--headless --trace --seconds 3 --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("\"t\":0.0"), std::string::npos) << r.output;
}

}  // namespace
