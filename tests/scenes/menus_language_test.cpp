// The language screen on its real layout: the language line, one flag bubble per language 1.333 s apart,
// the decoration wave after them, and the choice that is stored and opens the level screen.
#include "menus_run.h"

#include "engine/interface/animator.h"
#include "engine/physics/physics.h"
#include "shared/bubble.h"

#include <cmath>
#include <string>
#include <vector>

namespace menustest {
namespace {

std::vector<shared::Bubble*> choiceBubbles(MenuRun& run) {
  std::vector<shared::Bubble*> bubbles;
  engine::Object& canvas = run.get("#canvas");
  for (std::size_t i = 0; i < canvas.childCount(); ++i)
    if (auto* bubble = canvas.child(i)->get<shared::Bubble>(); bubble && bubble->kind() == shared::BubbleKind::Choice)
      bubbles.push_back(bubble);
  return bubbles;
}

engine::Object& tapTargetOf(shared::Bubble& bubble) { return *bubble.tapButton.get(); }

std::size_t decorationBubbles(MenuRun& run) { return run.get("#decorations").childCount(); }

TEST(LanguageScreen, LineJoinsEveryLanguageInCatalogueOrder) {
  struct Case {
    std::vector<std::string> names;
    std::string line;
  };
  const std::vector<Case> cases = {{{}, ""}, {{"tr"}, "tr"}, {{"tr", "en", "de"}, "tr - en - de"}};
  for (const Case& c : cases) {
    content::Languages languages;
    for (const auto& name : c.names) languages.push_back(language(name, 4));
    MenuRun run("line");
    run.open(1, languages);
    run.frames(1);
    EXPECT_EQ(run.text("#languageLine"), c.line);
  }
}

TEST(LanguageScreen, OneFlagBubbleEveryFourThirdsOfASecondThenTheWave) {
  MenuRun run("bubbles");
  run.open(1, {language("tr", 4), language("en", 4), language("de", 4)});
  run.frames(1);  // the screen starts: the first bubble comes at once
  EXPECT_EQ(choiceBubbles(run).size(), 1u);
  run.runFor(1.3);
  EXPECT_EQ(choiceBubbles(run).size(), 1u);
  run.runFor(0.1);
  EXPECT_EQ(choiceBubbles(run).size(), 2u);
  run.runFor(1.333);
  EXPECT_EQ(choiceBubbles(run).size(), 3u);
  // The wave follows 1.333 + 0.333 s after the last flag.
  EXPECT_EQ(decorationBubbles(run), 0u);
  run.runFor(1.7);
  EXPECT_GT(decorationBubbles(run), 0u);
  EXPECT_EQ(choiceBubbles(run).size(), 3u) << "choice bubbles stay until one is tapped";
  // Each flag shows its own language's picture.
  engine::Object* flag = choiceBubbles(run)[1]->picture.get();
  EXPECT_EQ(engine::readProperty(run.runtime(), flag, "picture").value_or(""), "flag_en");
}

// Ten flags, more than one column under the ceiling holds: once all have risen and settled, every one is
// whole on the screen, where a child sees it.
TEST(LanguageScreen, TenFlagsSettleWhollyOnTheScreen) {
  content::Languages ten;
  for (int l = 0; l < 10; ++l) ten.push_back(language("l" + std::to_string(l), 4));
  MenuRun run("ten-flags");
  run.open(1, ten);
  run.runFor(25);
  ASSERT_EQ(choiceBubbles(run).size(), 10u);
  auto pair = [&](engine::Object& o, const std::string& property) {
    std::string text = engine::readProperty(run.runtime(), &o, property).value_or("0,0");
    return std::pair{std::stof(text.substr(0, text.find(','))), std::stof(text.substr(text.find(',') + 1))};
  };
  for (shared::Bubble* bubble : choiceBubbles(run)) {
    auto [x, y] = pair(*bubble->picture.get(), "middle");
    auto [width, height] = pair(*bubble->picture.get(), "size");
    EXPECT_LE(std::abs(x) + width / 2, 600) << x << "," << y;
    EXPECT_LE(std::abs(y) + height / 2, 960) << x << "," << y;
  }
}

TEST(LanguageScreen, WithoutLanguagesNothingCanBeChosenAndTheWaveStillComes) {
  MenuRun run("none");
  run.open(1, {});
  run.frames(1);
  run.runFor(0.25);
  EXPECT_EQ(decorationBubbles(run), 0u);
  run.runFor(0.2);
  EXPECT_GT(decorationBubbles(run), 0u);
  run.runFor(12);
  EXPECT_TRUE(choiceBubbles(run).empty());
  EXPECT_EQ(run.scene(), 1);
  EXPECT_EQ(run.setting("firstOpen"), -99);
}

TEST(LanguageScreen, TheLastLanguageTappedIsStoredAndTheLevelScreenOpensTwoSecondsAfterTheFirstTap) {
  MenuRun run("second-tap");
  run.open(1, {language("tr", 4), language("en", 4), language("de", 4)});
  run.frames(1);
  run.runFor(2.8);
  auto bubbles = choiceBubbles(run);
  ASSERT_EQ(bubbles.size(), 3u);
  engine::Object& second = tapTargetOf(*bubbles[2]);
  int writesBefore = run.traced({"settingsWrite"});
  run.tap(tapTargetOf(*bubbles[0]));
  double firstTap = run.time();
  EXPECT_EQ(run.setting("firstOpen"), 1);
  EXPECT_EQ(run.setting("selectedLang"), 0);
  EXPECT_EQ(run.traced({"settingsWrite"}), writesBefore + 1) << "the choice is one write, whole or not at all";
  run.tap(second);  // before the pop has swept the other flags away
  EXPECT_EQ(run.setting("selectedLang"), 2);
  EXPECT_EQ(run.session().place().language, 2);
  EXPECT_TRUE(bubbles[0]->popped());
  EXPECT_FALSE(bubbles[2]->popped()) << "one pop a screen";
  engine::ObjectRef flag = bubbles[0]->picture;
  run.runFor(0.5);
  ASSERT_TRUE(flag);
  EXPECT_TRUE(flag->get<engine::RigidBody>()->freezeAll) << "the chosen flag stays where it was";
  double opened = run.runUntilSceneChanges(5);
  EXPECT_EQ(run.scene(), 2);
  EXPECT_NEAR(opened - firstTap, 2.0, 0.05);
}

TEST(LanguageScreen, TheBackKeyIsIgnored) {
  MenuRun run("back");
  run.open(1, {language("tr", 4)});
  run.frames(1);
  run.back();
  run.runFor(3);
  EXPECT_EQ(run.scene(), 1);
}

TEST(LanguageScreen, TheChoiceIsKeptForTheNextStart) {
  MenuRun run("next-start");
  run.start();
  run.runUntilSceneChanges(12);
  ASSERT_EQ(run.scene(), 1) << "a first start asks for the language";
  run.runFor(1.5);  // the second flag (the shipped catalogue's English) is up
  auto bubbles = choiceBubbles(run);
  ASSERT_GE(bubbles.size(), 2u);
  run.tap(tapTargetOf(*bubbles[1]));
  run.runUntilSceneChanges(3);
  ASSERT_EQ(run.scene(), 2);

  run.start();  // the same data folder: the next start of the game
  run.runUntilSceneChanges(12);
  EXPECT_EQ(run.scene(), 2) << "a later start goes straight to the level screen";
  run.frames(2);
  EXPECT_EQ(run.session().place().language, 1);
  EXPECT_EQ(run.text("#canvas/Heading"), (*run.session().catalogue())[1].levelTitle);
}

}  // namespace
}  // namespace menustest
