// The whole road as a child walks it, in the real game binary: a first start, the language, a level, a
// quiz, its result, the next quiz, back to the category and level screens, and out through the exit
// dialog. Each screen is saved as a picture (build/<preset>/screenshots/road-*.png) for a person to look at.
#include "support/run_command.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

constexpr const char* kRoad = R"(# first start: the splash screen, then the language screen
wait 1
screenshot SHOTS/road-0-splash.png
wait 8.5
expect - scene 1
wait 1.5
screenshot SHOTS/road-1-language.png
# the second flag: English
tap #canvas/9/Body/Tap
wait 2.5
expect - scene 2
setting firstOpen
setting selectedLang
expect #canvas/Heading text Levels
screenshot SHOTS/road-2-level.png
tap #canvas/Level1
frames 2
expect - scene 3
expect #levelName text First steps
wait 9
screenshot SHOTS/road-3-category.png
tap #quizButton1
wait 2.5
expect - scene 4
wait 5
screenshot SHOTS/road-4-game.png
wait 50
expect @ResultDialog active true
screenshot SHOTS/road-5-result.png
tap @ResultDialog/NextButton
wait 1
expect - scene 4
wait 55
expect @ResultDialog active true
screenshot SHOTS/road-6-second-result.png
# the result dialog's menu button asks, and yes leads back to the category screen
tap @ResultDialog/MenuButton
wait 2
tap #exitDialog/Yes
frames 2
expect - scene 3
tap #canvas/BackButton
frames 2
expect - scene 2
frames 1
back
wait 2
expect #exitDialog position 0,0
screenshot SHOTS/road-7-exit.png
tap #exitDialog/Yes
)";

TEST(Road, FromAFirstStartThroughTwoRoundsAndOut) {
  fs::path dir = testsupport::freshFolder("road");
  fs::path shots = testsupport::screenshotFolder();
  for (const auto& entry : fs::directory_iterator(shots))
    if (entry.path().filename().string().rfind("road-", 0) == 0) fs::remove(entry.path());
  std::ofstream(dir / "road.script") << testsupport::replaced(kRoad, "SHOTS", shots.string());

  // The autoplayer answers every question right, as soon as it may; the clock second is fixed, since the
  // game screen reads it, so that the pictures are the same at every run.
  auto run = testsupport::runProgram("bubblequiz",
                                     "--headless --network off --autoplay R --seed 5 --clock-second 7 --data-dir " +
                                         (dir / "data").string() + " --script " + (dir / "road.script").string());
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find(R"({"event":"setting-value","key":"selectedLang","value":1})"), std::string::npos)
      << run.output;
  for (const char* screen :
       {"0-splash", "1-language", "2-level", "3-category", "4-game", "5-result", "6-second-result", "7-exit"})
    EXPECT_TRUE(fs::exists(shots / ("road-" + std::string(screen) + ".png"))) << screen;
}

}  // namespace
