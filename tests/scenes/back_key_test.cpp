// The back key closes what is shown on top first, one layer a press: the purchase dialog, the market, the
// price dialog, the parents' corner, the parents' gate before a link out, the enlarged wheel, the avatar
// chooser's choice (in the market too), the exit dialog. Only a press
// with nothing open does the screen's own back (the exit dialog on the level and game screens, the level
// screen from the category screen), and a press with the exit dialog shown closes it.
#include "screen_run.h"

#include "market/avatar_chooser.h"
#include "market/market_door.h"
#include "market/market_panel.h"
#include "market/purchase_dialog.h"
#include "market/reward_wheel.h"
#include "menus/category_screen.h"
#include "quiz/round_controller.h"
#include "shared/exit_dialog.h"

#include <functional>

namespace screentest {
namespace {

// Being found at the path is not enough: an object that is inactive, or marked for destruction but
// still in the tree, counts as gone.
bool exists(ScreenRun& run, const std::string& path) {
  engine::Object* found = engine::objectAtPath(run.scene(), path);
  return found && found->activeInTree() && !found->destroyPending();
}

// A dialog missing from the scene counts as not shown. An object that is there must carry an
// ExitDialog, as the result of get is used unchecked.
bool exitShown(ScreenRun& run, const std::string& path) {
  auto* dialog = engine::objectAtPath(run.scene(), path);
  return dialog && dialog->get<shared::ExitDialog>()->shown();
}

// A layer is a question put to the running screen, asked afresh before and after each press, so it
// must give an answer when its object does not exist.
struct Layer {
  const char* name;
  std::function<bool(ScreenRun&)> shown;
};

// open brings up all the layers of a case, and topFirst lists them in the order in which presses
// must close them. The market case therefore names the purchase dialog before the market beneath
// it.
struct Case {
  const char* name;
  Place place;
  std::function<void(ScreenRun&)> open;
  std::vector<Layer> topFirst;
  std::string exitDialog;  // "" where a press with nothing open leaves the screen
};

Layer market() {
  return {"market", [](ScreenRun& run) { return run.behaviour<market::MarketDoor>().marketOpen(); }};
}
// The path is captured by value because the function is kept in the case table and called long
// after this call has returned.
Layer choice(const std::string& path) {
  return {"avatar choice", [path](ScreenRun& run) { return run.at(path).get<market::AvatarChooser>()->choiceOpen(); }};
}
// Goes through the panel to its own chooser, so that an open choice on the screen behind is not
// mistaken for this one. With no panel in the scene the choice counts as closed.
Layer marketChoice() {
  return {"the market's avatar choice", [](ScreenRun& run) {
            auto* panel = run.scene().getInChildren<market::MarketPanel>();
            return panel && panel->chooser->get<market::AvatarChooser>()->choiceOpen();
          }};
}
Layer enlargedWheel() {
  return {"enlarged wheel", [](ScreenRun& run) {
            auto* wheel = run.scene().getInChildren<market::RewardWheel>();
            return wheel && wheel->enlarged();
          }};
}
// The purchase dialog's object also carries an ExitDialog, and that component holds the shown
// state. This is a different object from the screen's own exit dialog.
Layer purchase() {
  return {"purchase dialog", [](ScreenRun& run) {
            auto* dialog = run.scene().getInChildren<market::PurchaseDialog>();
            return dialog && dialog->object().get<shared::ExitDialog>()->shown();
          }};
}

TEST(BackKey, ClosesTheTopmostLayerFirstAndOpensTheExitDialogOnlyWhenNothingIsOpen) {
  const std::vector<Case> cases = {
      {"level: parents' corner",
       {.scene = 2},
       [](ScreenRun& run) { run.hold(run.at("Canvas/ParentsButton"), 3.1); },
       {{"corner", [](ScreenRun& run) { return exists(run, "ParentsLayer/ParentsCorner"); }}},
       "ExitDialog"},
      {"level: market and its purchase dialog",
       {.scene = 2, .grantPackets = {3, 3, 3}},
       [](ScreenRun& run) {
         // The market is opened first and given a second before the purchase dialog is looked up
         // and makes its offer on top of it.
         run.behaviour<market::MarketDoor>().openMarket();
         run.runFor(1);
         run.behaviour<market::PurchaseDialog>().offer(2);
       },
       {purchase(), market()},
       "ExitDialog"},
      {"category: price dialog",
       {.scene = 3},
       [](ScreenRun& run) { run.behaviour<menus::CategoryScreen>().openPriceDialog(); },
       {{"price dialog", [](ScreenRun& run) { return exists(run, "Canvas/Dialogs/PriceDialog"); }}},
       ""},
      {"game: price dialog",
       {.scene = 4},
       [](ScreenRun& run) { run.behaviour<quiz::RoundController>().openPriceDialog(); },
       {{"price dialog", [](ScreenRun& run) { return exists(run, "Canvas/Dialogs/PriceDialog"); }}},
       "Canvas/ExitDialog"},
      {"game: market",
       {.scene = 4, .grantPackets = {3, 3, 3}},
       [](ScreenRun& run) { run.behaviour<market::MarketDoor>().openMarket(); },
       {market()},
       "Canvas/ExitDialog"},
      {"level: avatar choice",
       {.scene = 2, .contentVersion = 8},
       [](ScreenRun& run) { run.tap(run.at("Canvas/AvatarChooser")); },
       {choice("Canvas/AvatarChooser")},
       "ExitDialog"},
      {"level: the market's avatar choice",
       {.scene = 2, .contentVersion = 8},
       [](ScreenRun& run) {
         // The chooser belongs to the market's panel, so the market has to be open before there is
         // something to tap.
         run.behaviour<market::MarketDoor>().openMarket();
         run.runFor(1);
         run.tap(*run.behaviour<market::MarketPanel>().chooser.get());
       },
       {marketChoice(), market()},
       "ExitDialog"},
      {"game: avatar choice",
       {.scene = 4, .contentVersion = 8},
       [](ScreenRun& run) { run.tap(run.at("Canvas/AvatarChooser")); },
       {choice("Canvas/AvatarChooser")},
       "Canvas/ExitDialog"},
      {"game: enlarged wheel",
       {.scene = 4},
       [](ScreenRun& run) { run.tap(run.at("Canvas/PizzaWheel")); },
       {enlargedWheel()},
       "Canvas/ExitDialog"},
      {"category: enlarged wheel",
       {.scene = 3},
       [](ScreenRun& run) { run.tap(run.behaviour<market::RewardWheel>().object()); },
       {enlargedWheel()},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts its own run, so a layer left open or a changed scene cannot affect the
    // next case.
    ScreenRun run(c.place);
    run.runFor(3);
    c.open(run);
    run.runFor(2);
    // All layers must be open before the first press. Otherwise a layer that never opened would
    // pass the checks below as closed.
    for (const Layer& layer : c.topFirst) ASSERT_TRUE(layer.shown(run)) << layer.name << " did not open";
    // One press for each layer. With the purchase dialog over the market, the first press must
    // close the dialog and leave the market shown; the second closes the market.
    for (std::size_t closed = 0; closed < c.topFirst.size(); ++closed) {
      run.back();
      run.runFor(0.5);
      EXPECT_FALSE(c.topFirst[closed].shown(run)) << c.topFirst[closed].name << " stays after a press";
      for (std::size_t below = closed + 1; below < c.topFirst.size(); ++below)
        EXPECT_TRUE(c.topFirst[below].shown(run)) << c.topFirst[below].name << " closed with the one above";
      if (!c.exitDialog.empty()) {
        // Catches a press that both closes a layer and reaches the screen's own back action.
        EXPECT_FALSE(exitShown(run, c.exitDialog)) << "a \"leave?\" over an open layer";
      }
      EXPECT_EQ(run.runtime().sceneIndex(), c.place.scene);
    }
    // All listed layers are closed now, so this press belongs to the screen.
    run.back();
    run.runFor(2);
    // The category case ends here: the screen has changed to scene 2, and there is no exit dialog
    // for a further press to close.
    if (c.exitDialog.empty()) {
      EXPECT_EQ(run.runtime().sceneIndex(), 2) << "with nothing open the category screen goes back";
      continue;
    }
    EXPECT_TRUE(exitShown(run, c.exitDialog)) << "nothing open: the press asks to leave";
    run.back();
    run.runFor(0.5);
    EXPECT_FALSE(exitShown(run, c.exitDialog)) << "a second press closes the exit dialog";
    EXPECT_EQ(run.runtime().sceneIndex(), c.place.scene);
  }
}

TEST(BackKey, PutsTheAvatarChoiceAwayChoosingNothingAndLetsAChoiceAlreadyMadeStand) {
  ScreenRun run({.scene = 2, .contentVersion = 8});
  run.runFor(3);
  auto& chooser = *run.at("Canvas/AvatarChooser").get<market::AvatarChooser>();
  run.tap(chooser.object());
  run.runFor(1);
  // Closing with the back key must not count as a choice: the avatar stays Boy, and no write of
  // AvatarNumber may be traced.
  run.back();
  run.runFor(2);
  EXPECT_FALSE(chooser.choiceOpen());
  EXPECT_EQ(run.session().place().avatar, content::Avatar::Boy);
  EXPECT_EQ(run.traced({"AvatarNumber"}), 0) << "nothing chosen, nothing stored";
  EXPECT_TRUE(run.session().bubbleSoundsOn) << "the level screen's bubbles are heard again";

  run.tap(chooser.object());
  run.runFor(1);
  ASSERT_TRUE(chooser.choiceOpen()) << "it opens again";
  // No time runs between the tap and the press, so the press arrives while the choice is being
  // carried out. The chooser must report closed at once, and the tapped avatar must still be in
  // place two seconds later.
  run.tap(*chooser.girlBubble.get());
  run.back();
  EXPECT_FALSE(chooser.choiceOpen());
  run.runFor(2);
  EXPECT_EQ(run.session().place().avatar, content::Avatar::Girl) << "the tap before the press chose";
  EXPECT_FALSE(exitShown(run, "ExitDialog"));
}

TEST(BackKey, ClosesTheExitDialogEvenWhileItSlidesIn) {
  ScreenRun run({.scene = 2});
  run.runFor(3);
  run.back();
  // Long enough for the dialog to count as shown but too short for its slide to end, so the next
  // press meets it in motion.
  run.runFor(0.05);
  ASSERT_TRUE(exitShown(run, "ExitDialog"));
  run.back();
  run.runFor(2);
  EXPECT_FALSE(exitShown(run, "ExitDialog")) << "it slid in again";
  // The position is compared as well as the shown state: a slide-in left running would carry the
  // dialog back into view although it counts as closed.
  EXPECT_EQ(run.at("ExitDialog").localPosition(), run.at("ExitDialog").get<shared::ExitDialog>()->waitingPlace());
}

TEST(BackKey, TheResultDialogsHouseButtonAsksOnceAndThePressClosesTheQuestion) {
  ScreenRun run({.scene = 4, .autoplay = "R"});
  // Autoplay plays the round, so the wait is for the result dialog to appear, with a limit of 200.
  // Without the dialog the tap below would have no button.
  ASSERT_TRUE(
      run.runUntil([&] { return engine::objectAtPath(run.scene(), "Canvas/Dialogs/ResultDialog") != nullptr; }, 200));
  run.runFor(0.5);
  run.tap(run.at("Canvas/Dialogs/ResultDialog/MenuButton"));
  run.runFor(2);
  ASSERT_TRUE(exitShown(run, "Canvas/ExitDialog"));
  // Two layers are present, the question over the result dialog. The press may take away only the
  // question, and the game must stay in scene 4.
  run.back();
  run.runFor(2);
  EXPECT_FALSE(exitShown(run, "Canvas/ExitDialog")) << "a second \"leave?\" instead of closing the first";
  EXPECT_TRUE(exists(run, "Canvas/Dialogs/ResultDialog")) << "the result dialog stays";
  EXPECT_EQ(run.runtime().sceneIndex(), 4);
}

}  // namespace
}  // namespace screentest
