// The game screen in the real binary, started at a quiz: a question while its bubbles come, the result
// after a round with one wrong answer, and the exit dialog the result's menu button opens. The screens are
// saved (build/<preset>/screenshots/quiz-*.png) for a person to look at.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

const char* kRound = R"(# level 2, shapes: six concepts, three answer bubbles a question
wait 2.1
expect #scoreText text 0/6
expect #kavramText/0 active-self false
screenshot SHOTS/quiz-question.png
wait 40
expect @tebriklerDialog active true
expect @tebriklerDialog/6/0/0 text 5
expect @tebriklerDialog/7/0/0 text 1
expect #scoreText text 5/6
screenshot SHOTS/quiz-result.png
setting lang0pizzaPart4
tap @tebriklerDialog/MenuButton
wait 2
expect @CloseDialog position 0,0
screenshot SHOTS/quiz-exit.png
tap @CloseDialog/1
frames 2
expect - scene 3
)";

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

TEST(QuizScreens, AQuestionTheResultAndTheExitDialog) {
  fs::path dir = fs::temp_directory_path() / ("bq-quiz-screens-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  fs::path shots = fs::path(BUBBLEQUIZ_BIN_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  std::ofstream(dir / "round.script") << replaced(kRound, "SHOTS", shots.string());

  std::string command = std::string(BUBBLEQUIZ_BIN_DIR) +
                        "/bubblequiz --headless --network off --scene 4 --level 2 --category 1 --autoplay RRRRRW" +
                        " --seed 5 --data-dir " + (dir / "data").string() + " --script " + (dir / "round.script").string() +
                        " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  // One wrong answer: the wheel slot of level 2, category 1 stays unearned.
  EXPECT_NE(output.find(R"({"event":"setting-value","key":"lang0pizzaPart4","value":null})"), std::string::npos) << output;
  for (const char* screen : {"question", "result", "exit"})
    EXPECT_TRUE(fs::exists(shots / ("quiz-" + std::string(screen) + ".png"))) << screen;
}

TEST(QuizScreens, DevelopmentStartsAreCheckedAgainstTheCatalogue) {
  fs::path dir = fs::temp_directory_path() / ("bq-quiz-start-" + std::to_string(::getpid()));
  struct Case {
    std::string args, mention;
  };
  for (const Case& c : {Case{"--scene 4 --language 9", "--language"}, Case{"--scene 5", "--scene"},
                        Case{"--level 5", "--level"}, Case{"--category 3", "--category"},
                        Case{"--autoplay RX", "--autoplay"}}) {
    std::string command = std::string(BUBBLEQUIZ_BIN_DIR) + "/bubblequiz --headless --network off --seconds 0.1 " +
                          c.args + " --data-dir " + (dir / "data").string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    std::string output;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.args << "\n" << output;
    EXPECT_NE(output.find("bubblequiz: " + c.mention), std::string::npos) << c.args << "\n" << output;
  }
}

}  // namespace
