// The reward loop in the real binary: four perfect rounds of the third quiz of each level fill the wheel's
// third column (every picture of those quizzes ships, so they can be played without a network), which spins into a
// packet on the game screen; the price dialog then counts it. The screens are saved
// (build/<preset>/screenshots/rewards-*.png) for a person to look at.
#include "support/run_command.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
namespace fs = std::filesystem;

// From the level screen: a level's third quiz, played to its result.
std::string playThirdQuizOf(int level) {
  return "tap #canvas/Level" + std::to_string(level) +
         "\n"
         "frames 2\n"
         "wait 9\n"
         "tap #quizButton3\n"
         "until - scene 4\n"
         "until @ResultDialog active true\n";
}

// From the result: the menu button's exit dialog back to the category screen, and on to the level screen.
constexpr const char* kBackToLevels = R"(tap @ResultDialog/MenuButton
wait 2
tap #exitDialog/Yes
until - scene 3
wait 0.5
tap #canvas/BackButton
until - scene 2
)";

TEST(RewardsRoad, FourPerfectRoundsFillAColumnThatSpinsIntoAPacket) {
  fs::path dir = testsupport::freshFolder("rewards-road");
  fs::path shots = testsupport::screenshotFolder();
  std::string script = "until - scene 2\n";
  for (int level = 1; level <= 3; ++level) {
    script += playThirdQuizOf(level);
    if (level == 1) {
      script += R"(tap @ResultDialog/MenuButton
wait 2
tap #exitDialog/Yes
until - scene 3
wait 1
screenshot SHOTS/rewards-wheel-small.png
tap #canvas/PizzaWheel
wait 1
screenshot SHOTS/rewards-wheel-enlarged.png
tap #canvas/PizzaWheel
wait 1
tap #canvas/BackButton
until - scene 2
)";
    } else {
      script += kBackToLevels;
    }
  }
  script += playThirdQuizOf(4);
  script += R"(# the fourth slot of the column: the wheel sends off its spin
wait 0.4
screenshot SHOTS/rewards-spin.png
wait 0.8
screenshot SHOTS/rewards-packet.png
wait 1.5
setting packetType3
setting lang0pizzaPart2
setting lang0pizzaPart11
)";
  script += R"(tap @ResultDialog/MenuButton
wait 2
tap #exitDialog/Yes
until - scene 3
tap #canvas/PriceButton
wait 0.5
expect #canvas/Dialogs/PriceDialog/Panel/Counts/Type3/Plate/Count text x 1
screenshot SHOTS/rewards-price-dialog.png
quit
)";
  std::ofstream(dir / "rewards.script") << testsupport::replaced(script, "SHOTS", shots.string());
  auto run = testsupport::runProgram(
      "bubblequiz", "--headless --network off --scene 2 --autoplay R --seed 3 --data-dir " + (dir / "data").string() +
                        " --script " + (dir / "rewards.script").string());
  EXPECT_EQ(run.code, 0) << run.output;
  for (const char* value : {R"("key":"packetType3","value":1)", R"("key":"lang0pizzaPart2","value":0)",
                            R"("key":"lang0pizzaPart11","value":0)"})
    EXPECT_NE(run.output.find(value), std::string::npos) << value << "\n" << run.output;
  for (const char* shot : {"wheel-small", "wheel-enlarged", "spin", "packet", "price-dialog"})
    EXPECT_TRUE(fs::exists(shots / ("rewards-" + std::string(shot) + ".png"))) << shot;
}

}  // namespace
