// The market's way in from the game and category screens: the result dialog's button, kept shut while
// the wheel spins a packet, and the price dialog's; closing gives the screen back as it was.
#include "scenes/menus_run.h"
#include "scenes/quiz_run.h"

#include "market/reward_wheel.h"

namespace {

// The same button is tapped twice, once during the spin and once after it, so the first tap's lack
// of effect comes from the spin and not from a missing button.
TEST(MarketDoor, TheResultDialogOpensTheMarketOnceTheWheelHasSpunItsPacket) {
  quiztest::Start start{
      .level = 4, .category = 0, .autoplay = "R", .catalogue = quiztest::catalogueOf(quiztest::category(1, 1))};
  // The first column lacks only level 4's slot, which this round earns.
  start.prepareData = [](const std::filesystem::path& data) {
    // The slots go into the settings file before the game runs, so the round starts with three of
    // the column's four slots already earned.
    engine::Settings settings(data / "settings.txt");
    for (int slot : {0, 3, 6}) settings.setInt("lang0pizzaPart" + std::to_string(slot), 1);
  };
  quiztest::QuizRun run(start);
  auto& wheel = *run.named("Canvas/PizzaWheel").get<market::RewardWheel>();
  ASSERT_TRUE(run.runUntil([&] { return run.resultDialog() != nullptr; }, 20));
  // The spin has to be seen running before the tap; otherwise an empty dialog list would say
  // nothing about the door being shut.
  ASSERT_TRUE(run.runUntil([&] { return wheel.spinRunning(); }, 1));
  engine::Object& marketButton = *engine::objectAtPath(*run.resultDialog(), "MarketButton");
  run.tap(marketButton);
  EXPECT_TRUE(run.childrenOf("Canvas/Dialogs", "Market").empty()) << "not while the packet spins";
  ASSERT_TRUE(run.runUntil([&] { return !wheel.spinRunning(); }, 3));
  // By the time the wheel rests, the packet it spun is already stored.
  EXPECT_EQ(run.runtime().settings().getInt("packetType1", 0), 1);
  run.tap(marketButton);
  ASSERT_EQ(run.childrenOf("Canvas/Dialogs", "Market").size(), 1u);
  EXPECT_FALSE(run.named("Canvas/MainAvatar").activeSelf());
  run.tap(*engine::objectAtPath(*run.childrenOf("Canvas/Dialogs", "Market").front(), "Panel/CloseButton"));
  run.frames(1);
  EXPECT_TRUE(run.childrenOf("Canvas/Dialogs", "Market").empty());
  EXPECT_TRUE(run.named("Canvas/MainAvatar").activeSelf());
}

TEST(MarketDoor, OnTheCategoryScreenThePriceDialogLeadsToTheMarketAndClosingBringsNoChooser) {
  menustest::MenuRun run("door-category");
  run.start();
  // 8 is an even version, for which the level screen offers its chooser. The chooser's absence
  // after closing is therefore due to this screen and not to the version.
  run.runtime().settings().setInt("JsonVersion", 8);
  run.open(3, {menustest::language("en", 4)});
  run.frames(1);
  // Read before the market opens, as the measure for both later checks: the volume becomes one
  // minus this value while the market is open, and returns to it on closing.
  float music = run.get("CategoryScreen").get<engine::SoundPlayer>()->volume();
  run.tap("#canvas/PriceButton");
  run.tap("#canvas/Dialogs/PriceDialog/Panel/MarketButton");
  run.frames(3);
  // The market takes the price dialog's place rather than lying over it.
  EXPECT_EQ(run.find("#canvas/Dialogs/PriceDialog"), nullptr);
  ASSERT_NE(run.find("#canvas/Dialogs/Market"), nullptr);
  EXPECT_NEAR(run.get("CategoryScreen").get<engine::SoundPlayer>()->volume(), 1 - music, 1e-6) << "the music gives way";
  run.tap("#canvas/Dialogs/Market/Panel/CloseButton");
  run.frames(3);
  EXPECT_EQ(run.find("#canvas/Dialogs/Market"), nullptr);
  EXPECT_EQ(run.find("#changeAvatar"), nullptr) << "this screen has no chooser to bring back";
  EXPECT_NEAR(run.get("CategoryScreen").get<engine::SoundPlayer>()->volume(), music, 1e-6);
}

}  // namespace
