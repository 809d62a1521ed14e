// The market in the real binary, from a first start with packets granted: the language, the level screen's
// market, a price the packets do not cover, buying with the purchase dialog, wearing, the avatar chooser
// for the other avatar, and a quiz where the avatar wears what was bought. Screens are saved
// (build/<preset>/screenshots/market-*.png) for a person to look at. Kills during a purchase are in
// tests/kill.
#include "engine/io/settings.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
namespace fs = std::filesystem;

// The boy's first tab: item 2 costs one packet of type 1, item 6 one of type 1 and one of type 3.
constexpr const char* kShopping = R"(until - scene 1
wait 1.5
tap #canvas/9/Body/Tap
until - scene 2
wait 1
screenshot SHOTS/market-level-boy.png
tap #canvas/MarketButton
wait 1
screenshot SHOTS/market-lists.png
drag @Market/Panel/ShowcaseScroll/Items/2 -1300 0
wait 0.5
tap @Market/Panel/ShowcaseScroll/Items/5/Preview
wait 0.3
expect #pack3 color 0.72,0.04,0.04,1
screenshot SHOTS/market-price-not-covered.png
wait 1
drag @Market/Panel/ShowcaseScroll/Items/5 1300 0
wait 0.5
tap @Market/Panel/ShowcaseScroll/Items/1/Preview
wait 1.5
screenshot SHOTS/market-purchase-dialog.png
tap @Market/PurchaseDialog/Yes
wait 0.5
expect #pack1 text x 0
tap @Market/Panel/BasketScroll/Items/1
wait 0.5
setting sepetTab_1_Images1
setting sepetTab_1Secilen1
tap @Market/Chooser
wait 0.5
screenshot SHOTS/market-chooser.png
tap @Market/Chooser/GirlBubble
wait 2
screenshot SHOTS/market-girl.png
setting AvatarNumber
tap @Market/Chooser
wait 0.5
tap @Market/Chooser/BoyBubble
wait 2
tap @Market/Panel/CloseButton
wait 1
expect #mainAvatar/Boy/Tab1 picture erkek_1_2
screenshot SHOTS/market-level-dressed.png
tap #canvas/Level1
until - scene 3
wait 9
tap #quizButton3
until - scene 4
wait 2
expect #mainAvatar/Boy/Tab1 picture erkek_1_2
screenshot SHOTS/market-game-dressed.png
quit
)";

fs::path prepareData(const fs::path& dir) {
  fs::path data = dir / "data";
  fs::create_directories(data);
  engine::Settings settings(data / "settings.txt");
  settings.setInt("JsonVersion", 8);  // a version that offers the chooser
  return data;
}

TEST(MarketRoad, FromAFirstStartThroughBuyingWearingAndChoosingToADressedAvatarInAQuiz) {
  fs::path dir = testsupport::freshFolder("market-road");
  fs::path shots = testsupport::screenshotFolder();
  fs::path data = prepareData(dir);
  std::ofstream(dir / "shopping.script") << testsupport::replaced(kShopping, "SHOTS", shots.string());
  auto run =
      testsupport::runProgram("bubblequiz", "--headless --network off --seed 3 --grant-packets 1,0,0 --data-dir " +
                                                data.string() + " --script " + (dir / "shopping.script").string());
  EXPECT_EQ(run.code, 0) << run.output;
  for (const char* value : {R"("key":"sepetTab_1_Images1","value":"1,2")", R"("key":"sepetTab_1Secilen1","value":2)",
                            R"("key":"AvatarNumber","value":0)"})
    EXPECT_NE(run.output.find(value), std::string::npos) << value << "\n" << run.output;
  for (const char* shot : {"level-boy", "lists", "price-not-covered", "purchase-dialog", "chooser", "girl",
                           "level-dressed", "game-dressed"})
    EXPECT_TRUE(fs::exists(shots / ("market-" + std::string(shot) + ".png"))) << shot;
}

}  // namespace
