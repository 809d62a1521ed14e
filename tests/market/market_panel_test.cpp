// The market on the real level screen: a fresh installation's wardrobe, buying with its purchase dialog
// and red lamps, the basket's scroll and wearing, the tab buttons' fill, drain and spinner, the avatar
// chooser in the market and on the screen, and closing again.
#include "scenes/menus_run.h"

#include "content/stored_keys.h"
#include "engine/interface/button.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "market/avatar_chooser.h"
#include "market/market_door.h"
#include "market/market_items.h"
#include "market/market_panel.h"
#include "market/purchase_dialog.h"
#include "market/tab_bar.h"

namespace {

using market::MarketPanel;
using menustest::MenuRun;

// The level screen with the market open, after `prepare` stored what the test wants.
MarketPanel& openMarket(MenuRun& run, const std::function<void(engine::Settings&)>& prepare = {}) {
  // The order matters: the settings exist once the run has started, and they must be filled before
  // the screen opens, so that the screen and the market are built from them. The returned panel
  // belongs to the scene, so the reference is good only while the market stays open.
  run.start();
  if (prepare) prepare(run.runtime().settings());
  run.open(2, {menustest::language("en", 4)});
  run.frames(1);
  run.tap("#canvas/MarketButton");
  run.frames(1);
  return *run.get("@Market").get<MarketPanel>();
}

// Gives the children in list order, leaving out those already marked for destruction, which can
// still hang in the list for a while and would spoil the counts and indices.
std::vector<engine::Object*> entries(const engine::ObjectRef& list) {
  std::vector<engine::Object*> found;
  for (std::size_t i = 0; i < list->childCount(); ++i)
    if (!list->child(i)->destroyPending()) found.push_back(list->child(i));
  return found;
}

// An object without an image and an image without a picture both give an empty name, so a
// comparison fails with a readable message instead of crashing.
std::string pictureOf(const engine::ObjectRef& object) {
  auto* image = object->get<engine::Image>();
  return image && image->picture ? image->picture->name() : "";
}

// The object must carry a label; there is no check for one.
std::string textOf(const engine::ObjectRef& object) { return object->get<engine::Label>()->text; }

market::ShowcaseItem& showcaseItem(MarketPanel& panel, int item) { return *panel.showcaseEntry(item); }

// Marks the picture of an entry's preview: the lists hand their entries to other items rather than make
// new ones, so a list built again shows in its entries' pictures.
constexpr const char* kMark = "cek-isareti";
// The picture is set by its path under Sprites but reports its name without the folder, so the
// tests compare pictureOf with kMark alone.
void mark(const engine::ObjectRef& preview) { engine::setPicture(preview.get(), std::string("Sprites/") + kMark); }

// Down and up before the next fixed tick: the quickest tap there is.
void quickTap(MenuRun& run, engine::Object& object) {
  // The position is taken once for both events, and both are queued before a frame runs, so the
  // button gets no tick in which it counts as held.
  engine::Vec2 at = object.canvasPosition();
  run.runtime().input().queuePointer(engine::Input::PointerAction::Down, at);
  run.runtime().input().queuePointer(engine::Input::PointerAction::Up, at);
  run.frames(1);
}

// Runs frames until `ticks` more fixed ticks have passed.
void runTicks(MenuRun& run, int ticks) {
  // The target is counted from the ticks done at the call. Time moves on by whole frames, so a
  // frame that does several ticks can end a little past the target.
  long long until = run.runtime().clock().fixedTicksDone() + ticks;
  while (run.runtime().clock().fixedTicksDone() < until) run.frames(1);
}

// Taps a showcase item and, when its dialog slides in, confirms the purchase.
void buy(MenuRun& run, MarketPanel& panel, int item) {
  // The wait lets the dialog finish sliding in before Yes is tapped. The price must be covered,
  // since otherwise the dialog stays at its resting place and the tap confirms nothing.
  run.tap(*showcaseItem(panel, item).buyButton.get());
  run.runFor(1.5);
  run.tap(*engine::objectAtPath(*panel.purchase.get(), "Yes"));
}

// Goes through the five tabs on both sides of the market with nothing stored beforehand, then
// checks what opening the market did to the screen behind it.
TEST(Market, AFreshInstallationOwnsAndWearsItemOneOfEveryTabAndNoPackets) {
  MenuRun run("market-fresh");
  MarketPanel& panel = openMarket(run);
  for (int tab = 0; tab < 5; ++tab) {
    panel.showBasketTab(tab);
    panel.showShowcaseTab(tab);
    auto basket = entries(panel.basketItems);
    ASSERT_EQ(basket.size(), 1u) << tab;
    EXPECT_TRUE(basket[0]->get<market::BasketItem>()->wornMark->activeSelf());
    // Tabs count from 0 in the panel but from 1 in picture names, so tab 0 expects
    // erkek_1_1_sample.
    EXPECT_EQ(pictureOf(basket[0]->get<market::BasketItem>()->preview),
              "erkek_" + std::to_string(tab + 1) + "_1_sample");
    EXPECT_FALSE(showcaseItem(panel, 1).buyButton->get<engine::Button>()->interactable) << "item 1 is owned";
    // Item 2 can be tapped even with no packets: the button is shut for owned items, while a price
    // that is not covered is dealt with after the tap.
    EXPECT_TRUE(showcaseItem(panel, 2).buyButton->get<engine::Button>()->interactable);
  }
  for (const auto& counter : panel.packetCounters) EXPECT_EQ(textOf(counter), "x 0");
  EXPECT_FALSE(run.get("#mainAvatar").activeSelf()) << "the screen's avatar steps aside";
  EXPECT_TRUE(run.runtime().scene().getInChildren<market::MarketDoor>()->marketOpen());
  EXPECT_FALSE(run.session().bubbleSoundsOn);
}

TEST(Market, BuyingThreeThenTwoListsThemInThatOrderAndChargesEachPrice) {
  MenuRun run("market-buy");
  // The packets cover both purchases exactly. Item 3 takes one of each type and leaves 1, 0, 0;
  // item 2 then takes the last packet of type 1.
  MarketPanel& panel = openMarket(run, [](engine::Settings& s) {
    s.setInt("packetType1", 2);
    s.setInt("packetType2", 1);
    s.setInt("packetType3", 1);
  });
  buy(run, panel, 3);  // one of each type
  buy(run, panel, 2);  // one of type 1
  // Item 1, owned from the start, is written in front, and purchases are appended in the order
  // they were made, not sorted by number.
  EXPECT_EQ(run.runtime().settings().getString("sepetTab_1_Images1", ""), "1,3,2");
  for (int type = 1; type <= 3; ++type) EXPECT_EQ(run.setting("packetType" + std::to_string(type)), 0) << type;
  for (const auto& counter : panel.packetCounters) EXPECT_EQ(textOf(counter), "x 0");
  std::vector<std::string> basket;
  for (engine::Object* e : entries(panel.basketItems))
    basket.push_back(pictureOf(e->get<market::BasketItem>()->preview));
  EXPECT_EQ(basket, (std::vector<std::string>{"erkek_1_1_sample", "erkek_1_3_sample", "erkek_1_2_sample"}));
  EXPECT_FALSE(showcaseItem(panel, 3).buyButton->get<engine::Button>()->interactable);
  // One purchase sound for each of the two purchases.
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/urunsatinalma"}), 2);
}

// One item is tried in three states: with a packet missing, with the price covered but declined,
// and with the price covered and accepted. The dialog's resting place, noted first, tells whether
// it has moved.
TEST(Market, APriceNotCoveredBlinksItsShortLinesAndCountersForASecondAndSlidesNothingIn) {
  MenuRun run("market-lamps");
  // Item 6 of the boy's first tab costs a packet of type 1 and one of type 3.
  MarketPanel& panel = openMarket(run, [](engine::Settings& s) { s.setInt("packetType1", 1); });
  engine::Vec3 resting = panel.purchase->localPosition();
  market::ShowcaseItem& item = showcaseItem(panel, 6);
  // It lies beyond the view's right edge: a drag brings it in, and buys nothing on its way.
  run.runtime().input().queuePointer(engine::Input::PointerAction::Down,
                                     showcaseItem(panel, 3).buyButton->canvasPosition());
  // The button moves along with the list, so its position is read again at each step. Aiming 140
  // to the left of where it now is keeps pulling the list further.
  for (int step = 1; step <= 10; ++step) {
    run.frames(1);
    run.runtime().input().queuePointer(engine::Input::PointerAction::Move,
                                       showcaseItem(panel, 3).buyButton->canvasPosition() + engine::Vec2{-140, 0});
  }
  run.runtime().input().queuePointer(engine::Input::PointerAction::Up,
                                     showcaseItem(panel, 3).buyButton->canvasPosition());
  run.frames(2);
  // The drag began and ended around item 3's buy button, so a dialog that has not moved shows that
  // the release was not taken for a tap.
  EXPECT_EQ(panel.purchase->localPosition(), resting);
  EXPECT_LT(item.object().canvasPosition().x, 500) << "scrolled into the view";
  run.tap(*item.buyButton.get());
  auto colour = [](engine::Object* label) { return label->get<engine::Label>()->color; };
  const engine::Color lit = market::PurchaseDialog::kLampLit;
  EXPECT_EQ(colour(panel.packetCounters[2].get()), lit);
  EXPECT_EQ(colour(item.lineCount(1)), lit);
  EXPECT_NE(colour(panel.packetCounters[0].get()), lit) << "the covered type stays";
  EXPECT_NE(colour(item.lineCount(0)), lit);
  // The two waits close in on the one second: still lit after 0.9, out again after 1.1.
  run.runFor(0.9);
  EXPECT_EQ(colour(panel.packetCounters[2].get()), lit);
  run.runFor(0.2);
  EXPECT_NE(colour(panel.packetCounters[2].get()), lit);
  EXPECT_NE(colour(item.lineCount(1)), lit);
  EXPECT_EQ(panel.purchase->localPosition(), resting);

  // Exactly the price: the dialog slides in; no cancels it and nothing changes.
  run.runtime().settings().setInt("packetType3", 1);
  run.tap(*item.buyButton.get());
  run.runFor(1.5);
  // The origin is the dialog's open position, the opposite of the resting place noted above.
  EXPECT_EQ(panel.purchase->localPosition(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(textOf(engine::ObjectRef(engine::objectAtPath(*panel.purchase.get(), "Title"))), "");
  run.tap(*engine::objectAtPath(*panel.purchase.get(), "No"));
  EXPECT_EQ(panel.purchase->localPosition(), resting);
  EXPECT_EQ(run.setting("packetType1"), 1);
  // The fallback shows that the list was never written. Item 1 is owned without a stored list, and
  // the first purchase writes it together with the new item, giving 1,6.
  EXPECT_EQ(run.runtime().settings().getString("sepetTab_1_Images1", "none"), "none");
  buy(run, panel, 6);
  EXPECT_EQ(run.setting("packetType1"), 0);
  EXPECT_EQ(run.setting("packetType3"), 0);
  EXPECT_EQ(run.runtime().settings().getString("sepetTab_1_Images1", ""), "1,6");
}

// Runs the market twice, with three and with four owned items, to find the count at which
// scrolling begins. Only the longer list goes on to the tap.
TEST(Market, TheBasketScrollsFromFourOwnedItemsAndATapWearsOne) {
  for (const char* owned : {"1,2,3", "1,4,2,3"}) {
    MenuRun run("market-basket");
    MarketPanel& panel = openMarket(run, [&](engine::Settings& s) { s.setString("sepetTab_1_Images1", owned); });
    // Three single-digit items make five characters and four make seven, so a length above five
    // means four items.
    bool four = std::string(owned).size() > 5;
    EXPECT_EQ(engine::readProperty(run.runtime(), panel.basketScroll.get(), "scrolls").value_or(""),
              four ? "true" : "false");
    if (!four) continue;
    run.tap(*entries(panel.basketItems)[2]);  // the third of "1,4,2,3"
    run.frames(2);
    EXPECT_EQ(run.setting("sepetTab_1Secilen1"), 2);
    auto basket = entries(panel.basketItems);
    for (std::size_t j = 0; j < basket.size(); ++j)
      EXPECT_EQ(basket[j]->get<market::BasketItem>()->wornMark->activeSelf(), j == 2) << j;
    // The avatar wears the picture without the _sample ending that the previews in the lists have.
    EXPECT_EQ(pictureOf(engine::ObjectRef(engine::objectAtPath(*panel.avatar.get(), "Boy/Tab1"))), "erkek_1_2");
  }
}

// Follows one quick tap tick by tick. The first tick goes to the spinner, filling starts with the
// second, and 51 ticks of filling therefore end at tick 52. The shown tab changes only then, not
// at the tap.
TEST(Market, ATabButtonFillsIn51TicksWhileTheShownOneDrainsIn50) {
  MenuRun run("market-tabs");
  MarketPanel& panel = openMarket(run);
  auto& bar = *panel.showcaseTabs->get<market::TabBar>();
  market::TabButton& second = *bar.button(1);
  market::TabButton& first = *bar.button(0);
  // Marks the old contents, so that the later check of this picture proves the entry was given the
  // second tab's item.
  mark(showcaseItem(panel, 1).preview);
  long long tapped = run.runtime().clock().fixedTicksDone();
  // Ticks are counted from the moment before the tap and not from the previous wait, so a frame
  // that runs past one target does not shift the later ones.
  auto untilTick = [&](long long tick) {
    while (run.runtime().clock().fixedTicksDone() < tapped + tick) run.frames(1);
  };
  quickTap(run, second.object());
  untilTick(1);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/temsiliurun"}), 0) << "the first tick only lets the spinner rest";
  untilTick(2);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/temsiliurun"}), 1);
  untilTick(50);
  EXPECT_NEAR(first.fill(), 0.0f, 1e-5) << "drained in 50";
  untilTick(51);
  EXPECT_LT(second.fill(), 1.0f);
  // One tick before the button is full, the session still holds the old tab.
  EXPECT_EQ(run.session().showcaseTab, 0);
  untilTick(52);
  EXPECT_EQ(second.fill(), 1.0f) << "full after 51 ticks of filling";
  EXPECT_EQ(run.session().showcaseTab, 1);
  EXPECT_EQ(pictureOf(showcaseItem(panel, 1).preview), "erkek_2_1_sample") << "the showcase shows the second tab";
  EXPECT_EQ(second.spinnerTurn(), 0.0f) << "a quick tap turns nothing";

  // Pressing the tab already shown builds nothing again.
  mark(showcaseItem(panel, 1).preview);
  quickTap(run, second.object());
  // 60 ticks are more than the 52 a full change takes, so a rebuild would have replaced the mark
  // by now.
  runTicks(run, 60);
  EXPECT_EQ(pictureOf(showcaseItem(panel, 1).preview), kMark);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/temsiliurun"}), 1);
}

TEST(Market, AHeldTabButtonSpinsAndFinishesItsTurnAndAHalfDrainedOneRefillsSilently) {
  MenuRun run("market-spin");
  MarketPanel& panel = openMarket(run);
  auto& bar = *panel.basketTabs->get<market::TabBar>();
  market::TabButton& third = *bar.button(2);
  engine::Vec2 at = third.object().canvasPosition();
  // Pressed without a release, so the button counts as held until the Up event further down.
  run.runtime().input().queuePointer(engine::Input::PointerAction::Down, at);
  run.frames(1);
  runTicks(run, 9);
  float turned = third.spinner->localRotation().z;
  // One frame and nine ticks come to about ten ticks, and 10 times 7.2 is 72. The tolerance is
  // just over one tick's turn, for the frame that may do one more or one less.
  EXPECT_NEAR(turned, 72, 7.3) << "7.2 degrees a tick while held";
  run.runtime().input().queuePointer(engine::Input::PointerAction::Up, at);
  run.frames(1);
  // A whole turn takes 360 / 7.2 = 50 ticks. About ten are done at the release, so some 40 remain
  // and 45 are enough.
  runTicks(run, 45);
  EXPECT_EQ(third.spinnerTurn(), 0.0f);
  // The turn counter is back at 0 while the spinner itself is left at 360 degrees, which looks the
  // same as its start.
  EXPECT_NEAR(third.spinner->localRotation().z, 360, 1e-3) << "the turn is finished";
}

// Two buttons compete here: the fourth is pressed, and before it is full the first is pressed
// again. The first must win without the basket having changed its tab in between.
TEST(Market, AHalfDrainedTabButtonRefillsFromWhereItIsWithoutTheSound) {
  MenuRun run("market-refill");
  MarketPanel& panel = openMarket(run);
  auto& bar = *panel.basketTabs->get<market::TabBar>();
  quickTap(run, bar.button(3)->object());
  // Half of the 50 ticks a full drain takes, so the first button should stand near 0.5; the bounds
  // leave room for a few ticks more or less.
  runTicks(run, 25);
  market::TabButton& first = *bar.button(0);
  float drained = first.fill();
  EXPECT_GT(drained, 0.4f);
  EXPECT_LT(drained, 0.6f);
  // The fourth button's press may already have been heard, so the count is compared with this
  // value and not with zero.
  int sounds = run.traced({"\"sound\"", "Sounds/temsiliurun"});
  quickTap(run, first.object());
  runTicks(run, 4);
  EXPECT_GT(first.fill(), drained);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/temsiliurun"}), sounds);
  // With the four ticks before, this is 44: enough for the first button to fill its missing half
  // and for the fourth to lose the half it had gained.
  runTicks(run, 40);
  EXPECT_EQ(bar.button(3)->fill(), 0.0f) << "the fourth, pressed first, drains and is never shown";
  EXPECT_EQ(run.session().basketTab, 0);
}

// Three versions stand for the three situations: none stored, an odd one and an even one. The
// chooser must follow the same rule in the market and, after closing, on the screen.
TEST(Market, TheChooserIsThereOnlyForAnEvenContentVersion) {
  struct Case {
    std::optional<int> version;
    bool offered;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{3, false}, Case{8, true}}) {
    MenuRun run("market-chooser");
    MarketPanel& panel = openMarket(run, [&](engine::Settings& s) {
      // Without a version the key is left unwritten, so the game meets a missing value and not a
      // zero.
      if (c.version) s.setInt("JsonVersion", *c.version);
    });
    EXPECT_EQ(panel.chooser->activeSelf(), c.offered) << c.version.value_or(-1);
    run.get("@Market/Panel/CloseButton");
    run.tap("@Market/Panel/CloseButton");
    run.frames(1);
    EXPECT_EQ(run.find("@Market"), nullptr);
    // Closing does not simply switch the chooser on: where the version does not offer it, it must
    // stay hidden.
    EXPECT_EQ(run.get("#canvas/AvatarChooser").activeSelf(), c.offered) << "the screen's chooser comes back";
    EXPECT_TRUE(run.get("#mainAvatar").activeSelf());
    EXPECT_FALSE(run.runtime().scene().getInChildren<market::MarketDoor>()->marketOpen());
    EXPECT_TRUE(run.session().bubbleSoundsOn);
  }
}

TEST(Market, ChoosingTheGirlInTheMarketRebuildsItForHerAndTheSameAvatarRebuildsNothing) {
  MenuRun run("market-choose");
  // An even version is needed, since otherwise the market has no chooser to tap.
  MarketPanel& panel = openMarket(run, [](engine::Settings& s) { s.setInt("JsonVersion", 8); });
  auto& chooser = *panel.chooser->get<market::AvatarChooser>();
  // Plays a whole choice: opens the chooser, taps a bubble, and sees the slide still running after
  // 0.6 and finished by 1.1. Avatar 0 is the girl and 1 the boy, the same numbers that are stored.
  auto choose = [&](int avatar) {
    run.tap(*panel.chooser.get());
    run.runFor(0.5);
    ASSERT_TRUE(chooser.choiceOpen());
    run.tap(*(avatar == 0 ? chooser.girlBubble : chooser.boyBubble).get());
    run.runFor(0.6);
    ASSERT_TRUE(chooser.sliding());
    run.runFor(0.5);
    ASSERT_FALSE(chooser.sliding());
  };
  // A fresh installation wears the boy, so choosing him first changes nothing and the mark must
  // survive. Choosing the girl afterwards must replace it.
  mark(showcaseItem(panel, 2).preview);
  choose(1);
  EXPECT_EQ(pictureOf(showcaseItem(panel, 2).preview), kMark) << "the boy again: nothing is rebuilt";
  EXPECT_EQ(run.setting("AvatarNumber"), 1);
  choose(0);
  EXPECT_EQ(run.setting("AvatarNumber"), 0);
  EXPECT_EQ(pictureOf(showcaseItem(panel, 2).preview), "kiz_1_2_sample");
  // The basket is rebuilt as well, and shows the girl's own item 1, which she owns without having
  // bought it.
  EXPECT_EQ(pictureOf(entries(panel.basketItems)[0]->get<market::BasketItem>()->preview), "kiz_1_1_sample");
  EXPECT_TRUE(engine::objectAtPath(*panel.avatar.get(), "Girl")->activeSelf());
  run.tap("@Market/Panel/CloseButton");
  run.frames(2);
  // The screen's avatar was hidden while the choice was made, so it has to take up the new avatar
  // by the time the market has closed.
  EXPECT_TRUE(run.get("#mainAvatar/Girl").activeSelf()) << "the screen's avatar is the girl too";
  EXPECT_FALSE(run.get("#mainAvatar/Boy").activeSelf());
}

}  // namespace
