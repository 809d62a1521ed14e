// What takes taps. While a dialog is shown, taps outside it do nothing: whatever on the screen behind it
// would take a tap (buttons, bubbles, tabs) is covered by the dialog or its backdrop, and a tap on it
// changes nothing: the exit dialog of the level and game screens, the result and price dialogs, the market
// and its purchase dialog, the parents' corner. And on the game screen every control and answer is big
// enough for a small finger.
#include "screen_run.h"

#include "market/market_door.h"
#include "market/purchase_dialog.h"
#include "menus/category_screen.h"
#include "quiz/round_controller.h"
#include "shared/bubble.h"

#include <cmath>

namespace screentest {
namespace {

bool within(const engine::Object* o, const engine::Object& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

// The objects that would take a tap: in the tree, with a rectangle, carrying a behaviour that wants the
// pointer.
std::vector<engine::Object*> tapTakers(ScreenRun& run) {
  std::vector<engine::Object*> takers;
  run.scene().forEachInTree([&](engine::Object& o) {
    if (!o.hasRect() || !o.activeInTree()) return;
    for (const auto& c : o.components())
      if (auto* b = dynamic_cast<const engine::Behaviour*>(c.get()); b && b->wantsPointer()) {
        takers.push_back(&o);
        return;
      }
  });
  return takers;
}

engine::Vec2 middleOf(const engine::Object& o) { return o.localToCanvas().apply((o.rectMin() + o.rectMax()) * 0.5f); }

bool onScreen(engine::Vec2 p) { return std::fabs(p.x) < 600 && std::fabs(p.y) < 960; }

// Every tap taker behind the dialog is reached by the dialog (or its backdrop) instead; returns how many.
int expectCoveredBehind(ScreenRun& run, const engine::Object& dialog, const engine::Object* backdrop = nullptr) {
  int covered = 0;
  for (engine::Object* taker : tapTakers(run)) {
    if (within(taker, dialog)) continue;
    engine::Vec2 at = middleOf(*taker);
    if (!onScreen(at)) continue;
    engine::Object* reached = engine::Input::targetAt(run.scene(), at);
    EXPECT_TRUE(reached && (within(reached, dialog) || (backdrop && within(reached, *backdrop))))
        << pathOf(*taker) << " takes a tap behind " << pathOf(dialog)
        << " (reached: " << (reached ? pathOf(*reached) : "nothing") << ")";
    ++covered;
  }
  return covered;
}

TEST(DialogBackdrops, BehindTheLevelScreensExitDialogNothingTakesATap) {
  ScreenRun run({.scene = 2});
  run.runFor(3);
  run.back();
  run.runFor(2);
  EXPECT_GT(expectCoveredBehind(run, run.at("ExitDialog"), &run.at("ExitBackdrop")), 5);
  run.tap(run.at("Canvas/Level1"));
  run.runFor(0.1);
  EXPECT_EQ(run.runtime().sceneIndex(), 2);
  // Closed, the screen takes taps again.
  run.tap(run.at("ExitDialog/No"));
  EXPECT_FALSE(run.at("ExitBackdrop").activeSelf());
  run.tap(run.at("Canvas/Level1"));
  run.runFor(0.1);
  EXPECT_EQ(run.runtime().sceneIndex(), 3);
}

TEST(DialogBackdrops, BehindTheGameScreensExitDialogNothingTakesATapEvenWhileItSlidesIn) {
  ScreenRun run({.scene = 4});
  ASSERT_TRUE(run.runUntil([&] { return run.behaviour<quiz::RoundController>().asking(); }, 15));
  run.back();
  run.runFor(0.05);  // still sliding in
  EXPECT_TRUE(run.at("Canvas/ExitBackdrop").activeSelf());
  run.runFor(2);
  EXPECT_GT(expectCoveredBehind(run, run.at("Canvas/ExitDialog"), &run.at("Canvas/ExitBackdrop")), 5);
  auto& round = run.behaviour<quiz::RoundController>();
  run.tap(*round.answerBubbles().front()->tapButton.get());
  EXPECT_TRUE(round.asking()) << "the answer bubble behind it was not popped";
  run.tap(run.at("Canvas/BackButton"));
  run.runFor(0.1);
  EXPECT_EQ(run.runtime().sceneIndex(), 4);
}

TEST(DialogBackdrops, BehindTheResultDialogNothingTakesATap) {
  ScreenRun run({.scene = 4, .autoplay = "R"});
  ASSERT_TRUE(
      run.runUntil([&] { return engine::objectAtPath(run.scene(), "Canvas/Dialogs/ResultDialog") != nullptr; }, 200));
  run.runFor(0.5);
  EXPECT_GT(expectCoveredBehind(run, run.at("Canvas/Dialogs/ResultDialog")), 3);
  run.tap(run.at("Canvas/BackButton"));
  run.runFor(0.1);
  EXPECT_EQ(run.runtime().sceneIndex(), 4);
  // The exit dialog its menu button opens covers the result dialog in turn.
  run.tap(run.at("Canvas/Dialogs/ResultDialog/MenuButton"));
  run.runFor(2);
  expectCoveredBehind(run, run.at("Canvas/ExitDialog"), &run.at("Canvas/ExitBackdrop"));
  run.tap(run.at("Canvas/Dialogs/ResultDialog/ReplayButton"));
  EXPECT_NE(engine::objectAtPath(run.scene(), "Canvas/Dialogs/ResultDialog"), nullptr)
      << "no replay behind the exit dialog";
}

TEST(DialogBackdrops, BehindThePriceDialogNothingTakesATapOnTheCategoryAndGameScreens) {
  {
    ScreenRun run({.scene = 3});
    run.runFor(4);
    run.behaviour<menus::CategoryScreen>().openPriceDialog();
    run.runFor(0.5);
    EXPECT_GT(expectCoveredBehind(run, run.at("Canvas/Dialogs/PriceDialog")), 3);
    run.tap(run.at("Canvas/BackButton"));
    run.runFor(0.1);
    EXPECT_EQ(run.runtime().sceneIndex(), 3);
  }
  {
    ScreenRun run({.scene = 4});
    run.runFor(1);
    run.behaviour<quiz::RoundController>().openPriceDialog();
    run.runFor(0.5);
    EXPECT_GT(expectCoveredBehind(run, run.at("Canvas/Dialogs/PriceDialog")), 3);
  }
}

TEST(DialogBackdrops, BehindTheMarketAndItsPurchaseDialogNothingTakesATap) {
  ScreenRun run({.scene = 2, .grantPackets = {3, 3, 3}});
  run.runFor(3);
  run.behaviour<market::MarketDoor>().openMarket();
  run.runFor(1);
  EXPECT_GT(expectCoveredBehind(run, run.at("Canvas/Market")), 3);
  run.tap(run.at("Canvas/Level1"));
  run.runFor(0.1);
  EXPECT_EQ(run.runtime().sceneIndex(), 2);

  run.behaviour<market::PurchaseDialog>().offer(2);
  run.runFor(2);
  engine::Object& purchase = run.at("Canvas/Market/PurchaseDialog");
  EXPECT_GT(expectCoveredBehind(run, purchase, &run.at("Canvas/Market/PurchaseBackdrop")), 5);
  run.tap(run.at("Canvas/Market/Panel/CloseButton"));
  EXPECT_TRUE(run.behaviour<market::MarketDoor>().marketOpen());
}

TEST(DialogBackdrops, BehindTheParentsCornerNothingTakesATap) {
  ScreenRun run({.scene = 2});
  run.runFor(3);
  run.hold(run.at("Canvas/ParentsButton"), 3.1);
  run.runFor(0.5);
  EXPECT_GT(expectCoveredBehind(run, run.at("ParentsLayer/ParentsCorner")), 5);
  run.tap(run.at("Canvas/Level1"));
  run.runFor(0.1);
  EXPECT_EQ(run.runtime().sceneIndex(), 2);
}

// The smaller side of an object's rectangle on the canvas.
float smallerSide(const engine::Object& o) {
  engine::Transform2D t = o.localToCanvas();
  engine::Vec2 size = o.size();
  return std::min(std::hypot(t.a, t.b) * size.x, std::hypot(t.c, t.d) * size.y);
}

TEST(GameScreen, EveryControlAndAnswerIsAtLeast150UnitsEachWay) {
  constexpr float kSmallest = 150;
  ScreenRun run({.scene = 4, .autoplay = "R"});
  auto expectBigEnough = [&](const std::string& where) {
    int looked = 0;
    for (engine::Object* taker : tapTakers(run)) {
      // Decoration bubbles are no controls: a tap on one only bursts it.
      auto* bubble =
          taker->parent() && taker->parent()->parent() ? taker->parent()->parent()->get<shared::Bubble>() : nullptr;
      if (bubble && bubble->kind() != shared::BubbleKind::Answer) continue;
      if (!onScreen(middleOf(*taker))) continue;
      EXPECT_GE(smallerSide(*taker), kSmallest - 0.5f) << where << ": " << pathOf(*taker);
      ++looked;
    }
    EXPECT_GT(looked, 3) << where;
  };
  auto& round = run.behaviour<quiz::RoundController>();
  ASSERT_TRUE(run.runUntil([&] { return round.spawnStep() >= round.speechStep(); }, 15));
  run.runFor(0.5);
  expectBigEnough("a question");
  run.back();
  run.runFor(2);
  expectBigEnough("the exit dialog");
  run.tap(run.at("Canvas/ExitDialog/No"));
  round.openPriceDialog();
  run.runFor(0.5);
  expectBigEnough("the price dialog");
  run.tap(run.at("Canvas/Dialogs/PriceDialog/Panel/CloseButton"));
  ASSERT_TRUE(
      run.runUntil([&] { return engine::objectAtPath(run.scene(), "Canvas/Dialogs/ResultDialog") != nullptr; }, 200));
  run.runFor(0.5);
  expectBigEnough("the result dialog");
  run.behaviour<market::MarketDoor>().openMarket();
  run.runFor(1);
  expectBigEnough("the market");
}

}  // namespace
}  // namespace screentest
