// The price dialog on the real category and game screens: the packets owned of each type, one dialog at a
// time, the back key held while it is open, and its two ways out.
#include "scenes/menus_run.h"
#include "scenes/quiz_run.h"

#include "engine/media/label.h"
#include "market/market_door.h"
#include "shared/exit_dialog.h"

namespace {

using menustest::MenuRun;

// Collects the label texts in type order, so index 0 holds type 1. Neither the path lookup nor the
// label is checked for null, so the dialog must already be open with its three count plates built.
std::vector<std::string> shownCounts(engine::Object& dialog) {
  std::vector<std::string> counts;
  for (int type = 1; type <= 3; ++type)
    counts.push_back(engine::objectAtPath(dialog, "Panel/Counts/Type" + std::to_string(type) + "/Plate/Count")
                         ->get<engine::Label>()
                         ->text);
  return counts;
}

TEST(PriceDialog, OnTheCategoryScreenItShowsTheCountsOpensOnceAndTheBackKeyClosesItFirst) {
  MenuRun run("price-category");
  run.start();
  // Type 1 is left without a stored count, which the dialog is expected to show as "x 0".
  run.runtime().settings().setInt("packetType2", 3);
  run.runtime().settings().setInt("packetType3", 1);
  content::Language english = menustest::language("en", 4);
  english.priceDialogTitle = "Your packets";
  run.open(3, {english});
  run.frames(1);
  run.tap("#canvas/PriceButton");
  run.tap("#canvas/PriceButton");
  // The container stays the same object through the test, so its child count tells after each step
  // how many dialogs are open.
  engine::Object& dialogs = run.get("#canvas/Dialogs");
  ASSERT_EQ(dialogs.childCount(), 1u) << "a second tap opens no second dialog";
  engine::Object& dialog = *dialogs.child(0);
  EXPECT_EQ(shownCounts(dialog), (std::vector<std::string>{"x 0", "x 3", "x 1"}));
  EXPECT_EQ(run.text("#canvas/Dialogs/PriceDialog/Panel/Title"), "Your packets");

  run.back();
  run.runFor(0.5);
  EXPECT_EQ(run.scene(), 3) << "the back key closes the dialog, not the screen";
  EXPECT_EQ(dialogs.childCount(), 0u);
  // The second way out follows the first: the dialog opens again after the back key closed it, and
  // once its own button has closed it the next back key leaves for scene 2.
  run.tap("#canvas/PriceButton");
  ASSERT_EQ(dialogs.childCount(), 1u);
  run.tap("#canvas/Dialogs/PriceDialog/Panel/CloseButton");
  EXPECT_EQ(dialogs.childCount(), 0u);
  run.back();
  run.frames(1);
  EXPECT_EQ(run.scene(), 2);
}

TEST(PriceDialog, OnTheGameScreenTheMarketButtonClosesItAndTheBackKeyWorksAgain) {
  quiztest::QuizRun run({.catalogue = quiztest::catalogueOf(quiztest::category(3, 3))});
  run.runtime().settings().setInt("packetType1", 2);
  run.frames(2);
  run.tap(*engine::objectAtPath(run.canvas(), "Controls/PriceButton"));
  auto opened = run.childrenOf("Canvas/Dialogs", "PriceDialog");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(shownCounts(*opened.front()), (std::vector<std::string>{"x 2", "x 0", "x 0"}));
  // The exit dialog shows where the back key ends up: it stays still while the market takes the
  // first press, and slides on the second, once the market is closed.
  auto& exit = *run.named("Canvas/ExitDialog").get<shared::ExitDialog>();
  run.tap(*engine::objectAtPath(*opened.front(), "Panel/MarketButton"));
  EXPECT_TRUE(run.childrenOf("Canvas/Dialogs", "PriceDialog").empty());
  auto& door = *run.runtime().scene().getInChildren<market::MarketDoor>();
  EXPECT_TRUE(door.marketOpen());
  run.back();
  EXPECT_FALSE(door.marketOpen()) << "the back key closes the market first";
  EXPECT_FALSE(exit.sliding());
  run.back();
  EXPECT_TRUE(exit.sliding());
}

}  // namespace
