// The game screen in the real binary, started at a quiz: a question while its bubbles come, the result
// after a round with one wrong answer, and the exit dialog the result's menu button opens. The screens are
// saved (build/<preset>/screenshots/quiz-*.png) for a person to look at.
#include "support/run_command.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

constexpr const char* kRound = R"(# level 2, shapes: six concepts, three answer bubbles a question
wait 2.1
expect #scoreText text 0/6
expect #conceptWord/RightMark active-self false
screenshot SHOTS/quiz-question.png
wait 40
expect @ResultDialog active true
expect @ResultDialog/RightCount/Plate/Count text 5
expect @ResultDialog/WrongCount/Plate/Count text 1
expect #scoreText text 5/6
screenshot SHOTS/quiz-result.png
setting lang0pizzaPart4
tap @ResultDialog/MenuButton
wait 2
expect #exitDialog position 0,0
screenshot SHOTS/quiz-exit.png
tap #exitDialog/Yes
frames 2
expect - scene 3
)";

TEST(QuizScreens, AQuestionTheResultAndTheExitDialog) {
  fs::path dir = testsupport::freshFolder("quiz-screens");
  fs::path shots = testsupport::screenshotFolder();
  std::ofstream(dir / "round.script") << testsupport::replaced(kRound, "SHOTS", shots.string());

  auto run = testsupport::runProgram(
      "bubblequiz", "--headless --network off --scene 4 --level 2 --category 1 --autoplay RRRRRW --seed 5 --data-dir " +
                        (dir / "data").string() + " --script " + (dir / "round.script").string());
  EXPECT_EQ(run.code, 0) << run.output;
  // One wrong answer: the wheel slot of level 2, category 1 stays unearned.
  EXPECT_NE(run.output.find(R"({"event":"setting-value","key":"lang0pizzaPart4","value":null})"), std::string::npos)
      << run.output;
  for (const char* screen : {"question", "result", "exit"})
    EXPECT_TRUE(fs::exists(shots / ("quiz-" + std::string(screen) + ".png"))) << screen;
}

TEST(QuizScreens, DevelopmentStartsAreCheckedAgainstTheCatalogue) {
  fs::path dir = testsupport::freshFolder("quiz-start");
  struct Case {
    std::string args, mention;
  };
  for (const Case& c :
       {Case{"--scene 4 --language 10", "--language"}, Case{"--scene 5", "--scene"}, Case{"--level 9", "--level"},
        Case{"--category 3", "--category"}, Case{"--autoplay RX", "--autoplay"},
        Case{"--grant-packets 1,2", "--grant-packets"}, Case{"--grant-packets 1,x,2", "--grant-packets"},
        Case{"--earn-slots 3,12", "--earn-slots"}, Case{"--earn-slots", "--earn-slots"}}) {
    auto run = testsupport::runProgram(
        "bubblequiz", "--headless --network off --seconds 0.1 " + c.args + " --data-dir " + (dir / "data").string());
    EXPECT_EQ(run.code, 2) << c.args << "\n" << run.output;
    EXPECT_NE(run.output.find("bubblequiz: " + c.mention), std::string::npos) << c.args << "\n" << run.output;
  }
}

}  // namespace
