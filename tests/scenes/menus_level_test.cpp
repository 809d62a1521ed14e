// The level screen on its real layout: texts, flag and level buttons of the current language, the
// avatar chooser's version rule, the sounds of its bubble show, the exit dialog and the ways out.
#include "menus_run.h"

#include "engine/core/log.h"
#include "engine/media/sound.h"
#include "menus/level_screen.h"
#include "quiz/autoplay.h"

#include <algorithm>

namespace menustest {
namespace {

// Which of the level buttons and extra level marks are shown.
std::string shownLevels(MenuRun& run) {
  // The result lists the numbers of the active buttons in ascending order, so "1234" means that
  // buttons 1 to 4 are shown and 5 to 8 are not. A gap in the row would show up too, as in "1245".
  std::string shown;
  for (int n = 1; n <= 8; ++n)
    if (run.get("#canvas/Level" + std::to_string(n)).activeInTree()) shown += std::to_string(n);
  return shown;
}
// Counting starts at 5 because marks are looked up for levels 5 to 8 alone; an empty string means
// that none of them is shown.
std::string shownMarks(MenuRun& run) {
  std::string shown;
  for (int n = 5; n <= 8; ++n)
    if (run.get("#canvas/LevelMarks/Mark" + std::to_string(n)).activeInTree()) shown += std::to_string(n);
  return shown;
}

// The component pointer is dereferenced unchecked, so call this only while the level screen is the
// loaded scene.
menus::LevelScreen& controller(MenuRun& run) { return *run.get("LevelScreen").get<menus::LevelScreen>(); }

TEST(LevelScreen, ShowsTheButtonsOfTheLanguagesLevelsUpToEight) {
  struct Case {
    int levels;
    std::string buttons, marks;
  };
  // The edges of the rule: two levels still show four buttons, six add buttons 5 and 6 together
  // with their marks, and eleven stop at the eighth button.
  const std::vector<Case> cases = {
      {2, "1234", ""}, {4, "1234", ""}, {6, "123456", "56"}, {8, "12345678", "5678"}, {11, "12345678", "5678"}};
  for (const Case& c : cases) {
    MenuRun run("levels");
    run.open(2, {language("en", c.levels)});
    run.frames(1);
    EXPECT_EQ(shownLevels(run), c.buttons) << c.levels << " levels";
    EXPECT_EQ(shownMarks(run), c.marks) << c.levels << " levels";
    EXPECT_EQ(run.text("#canvas/Heading"), "en levels");
    EXPECT_EQ(run.text("#canvas/Level1/Text"), "en level  1");
    // The sixth button's text is checked only where the language is long enough for that button to
    // be shown.
    if (c.levels >= 6) {
      EXPECT_EQ(run.text("#canvas/Level6/Text"), "en level  6");
    }
  }
}

TEST(LevelScreen, TheStoredLanguageIsShownAndOneOutsideTheCatalogueMeansTheFirst) {
  struct Case {
    int stored, shown;
  };
  // The catalogue below holds two languages, so 0 and 1 are the valid indices. 2 is the first one
  // past the end and -1 lies below the start; both must fall back to 0.
  for (const Case& c : std::vector<Case>{{1, 1}, {0, 0}, {2, 0}, {-1, 0}}) {
    MenuRun run("stored-language");
    // The settings are reached through the runtime, so the game is started first. The stored
    // language then has to be written before the level screen opens and reads it.
    run.start();
    run.runtime().settings().setInt("selectedLang", c.stored);
    run.open(2, {language("tr", 4), language("en", 4)});
    run.frames(1);
    EXPECT_EQ(run.session().place().language, c.shown) << c.stored;
    EXPECT_EQ(run.text("#canvas/Heading"), c.shown == 0 ? "tr levels" : "en levels") << c.stored;
    // A missing picture property turns into an empty string, which fails the comparison with a
    // readable message.
    EXPECT_EQ(engine::readProperty(run.runtime(), &run.get("#languageFlag"), "picture").value_or(""),
              c.shown == 0 ? "flag_tr" : "flag_en");
  }
}

// The whole road from a later start: the splash, the level screen, a quiz won without a wrong answer.
TEST(LevelScreen, AStoredLanguageOutsideTheCatalogueIsPlayedAndRewardedAsTheFirst) {
  MenuRun run("language-outside");
  // The first start only provides settings to write to. The second start reads them back from the
  // same data folder, as a later launch by the player would.
  run.start();
  run.runtime().settings().setInt("firstOpen", 1);
  run.runtime().settings().setInt("selectedLang", 12);
  // Emptied before the second start, so that the count of log lines at the end covers that start
  // alone.
  engine::log().clear();
  run.start();
  // The autoplayer is added after the second start, to the runtime that plays the quiz.
  run.runtime().addSystem(std::make_unique<quiz::Autoplay>("R"));
  ASSERT_TRUE(run.runUntil([&] { return run.scene() == 2; }, 15));
  ASSERT_EQ(run.session().catalogue()->size(), 10u) << "the shipped catalogue";
  EXPECT_EQ(run.session().place().language, 0);
  EXPECT_EQ(run.setting("selectedLang"), 0) << "stored back";
  run.tap("#canvas/Level1");
  run.frames(2);
  ASSERT_EQ(run.scene(), 3);
  run.runFor(9);
  run.tap("#quizButton1");
  ASSERT_TRUE(run.runUntil([&] { return run.find("@ResultDialog") != nullptr; }, 120));
  // The reward must be filed under the language really played, index 0, and nothing may be left
  // under the stored 12.
  EXPECT_EQ(run.setting("lang0pizzaPart0"), 1);
  EXPECT_FALSE(run.runtime().settings().hasKey("lang12pizzaPart0"));
  std::vector<std::string> lines = engine::log().lines();
  // Exactly one line is expected: the correction is logged when it is made and not again on later
  // screens or frames.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("stored language 12") != std::string::npos; }),
            1);
}

TEST(LevelScreen, TheAvatarChooserIsOfferedOnlyForAnEvenContentVersion) {
  struct Case {
    // An empty optional means that no version was ever stored, which must count as not offered.
    std::optional<int> version;
    bool offered;
  };
  // Negative versions matter because -3 % 2 is -1 in C++: a test for a remainder of 1 would take
  // -3 for even. Zero counts as even, so it offers the chooser.
  for (const Case& c : std::vector<Case>{
           {std::nullopt, false}, {3, false}, {1, false}, {2, true}, {0, true}, {-3, false}, {-4, true}}) {
    MenuRun run("chooser");
    run.start();
    if (c.version) run.runtime().settings().setInt("JsonVersion", *c.version);
    run.open(2, {language("en", 4)});
    run.frames(1);
    // The -1 here only labels the failure message of the case without a stored version.
    EXPECT_EQ(run.get("#changeAvatar").activeInTree(), c.offered) << c.version.value_or(-1);
  }
}

// An object's own rectangle on the canvas.
struct Box {
  // lo holds the smaller x and y, hi the larger ones; gapBetween relies on that order.
  engine::Vec2 lo, hi;
};
// Two opposite corners are carried over to the canvas and sorted again on each axis, since a
// mirrored object would swap them. This gives the full rectangle as long as the object is not
// turned at a slant.
Box boxOf(const engine::Object& object) {
  const engine::Transform2D toCanvas = object.localToCanvas();
  const engine::Vec2 a = toCanvas.apply(object.rectMin()), b = toCanvas.apply(object.rectMax());
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}
// How far apart two rectangles are: zero where they touch, below zero where they overlap.
float gapBetween(const Box& a, const Box& b) {
  // Each term is the gap on one side, negative where the boxes overlap on that axis, and the
  // largest one wins. Boxes spanning x 0 to 10 and 15 to 20 at the same height are 5 apart. Boxes
  // apart on both axes, by 3 and 4, give 4 and not the diagonal 5.
  return std::max(std::max(a.lo.x - b.hi.x, b.lo.x - a.hi.x), std::max(a.lo.y - b.hi.y, b.lo.y - a.hi.y));
}

// The canvas keeps its shape in any window (a wide one letterboxes it), so this holds in every window.
TEST(LevelScreen, TheAvatarStandsOnTheCanvasClearOfEveryButton) {
  // The two passes cover both layouts: without a stored version the chooser is hidden, and the
  // even version 2 brings it up as one more button to keep clear of.
  for (const std::optional<int> version : {std::optional<int>{}, std::optional<int>{2}}) {
    SCOPED_TRACE(version ? "the avatar chooser offered" : "no avatar chooser");
    MenuRun run("avatar-clear");
    run.start();
    if (version) run.runtime().settings().setInt("JsonVersion", *version);
    // Eight levels bring up all eight level buttons, the fullest layout.
    run.open(2, {language("en", 8)});
    run.frames(1);
    const Box avatar = boxOf(run.get("#mainAvatar"));
    EXPECT_GT(avatar.hi.x - avatar.lo.x, 194) << "no smaller than it was before it grew";
    // The canvas has its origin in the middle and measures 1200 by 1920, hence the limits of 600
    // and 960 to either side.
    EXPECT_GE(avatar.lo.x, -600);
    EXPECT_LE(avatar.hi.x, 600);
    EXPECT_GE(avatar.lo.y, -960);
    EXPECT_LE(avatar.hi.y, 960);
    std::vector<std::string> buttons = {"#canvas/MarketButton", "#canvas/LanguageButton", "#canvas/ParentsButton"};
    for (int n = 1; n <= 8; ++n) buttons.push_back("#canvas/Level" + std::to_string(n));
    if (version) buttons.push_back("#changeAvatar");
    for (const std::string& button : buttons) {
      // A hidden button would make the distance check meaningless, so each one must be showing
      // first.
      ASSERT_TRUE(run.get(button).activeInTree()) << button;
      // Strictly above zero: an avatar that merely touches a button fails as well.
      EXPECT_GT(gapBetween(avatar, boxOf(run.get(button))), 0) << button;
    }
  }
}

TEST(LevelScreen, LevelButtonsOpenTheCategoryScreenOnlyForLevelsTheLanguageHas) {
  MenuRun run("level-buttons");
  run.open(2, {language("en", 2)});
  run.frames(1);
  // The third button is shown although the language has two levels, because four buttons are the
  // minimum. Its tap must change neither the scene nor the chosen level, which is still 1.
  run.tap("#canvas/Level3");  // of two
  run.frames(2);
  EXPECT_EQ(run.scene(), 2);
  EXPECT_EQ(run.session().place().level, 1);
  run.tap("#canvas/Level2");
  run.frames(1);
  EXPECT_EQ(run.scene(), 3);
  EXPECT_EQ(run.session().place().level, 2);
}

// The shipped catalogue, after the splash screen took it: every language offers eight levels, each button
// opens its level, and a round of the last level plays to a perfect end.
TEST(LevelScreen, EveryShippedLanguageOffersEightLevelsAndTheEighthPlays) {
  MenuRun run("shipped-levels");
  run.start();
  // Both values have to be in place before the second start, which then leads from the splash
  // screen to the level screen, scene 2, without stopping at the language choice.
  run.runtime().settings().setInt("firstOpen", 1);
  run.runtime().settings().setInt("selectedLang", 0);
  run.start();
  ASSERT_TRUE(run.runUntil([&] { return run.scene() == 2; }, 15));
  // Every language's levels: the session's catalogue holds the chosen one's.
  const content::Languages shipped = run.session().everyLanguage();
  for (std::size_t l = 0; l < shipped.size(); ++l) {
    run.session().chooseLanguage(static_cast<int>(l));
    for (int level = 1; level <= 8; ++level) {
      // The tap of the previous round left the category screen open, so the level screen is loaded
      // anew for each level.
      run.runtime().loadScene(2);
      run.frames(2);
      EXPECT_EQ(shownLevels(run), "12345678") << shipped[l].language;
      run.tap("#canvas/Level" + std::to_string(level));
      run.frames(2);
      ASSERT_EQ(run.scene(), 3) << shipped[l].language << " level " << level;
      // Levels count from 1 and the vector from 0, so button 8 must open levels[7]. Comparing with
      // the copy of the whole catalogue shows that the level belongs to the chosen language.
      EXPECT_EQ(run.session().currentLevel()->name, shipped[l].levels[static_cast<std::size_t>(level - 1)].name);
    }
  }
  // The loops end on the category screen of the last language's eighth level, and the round is
  // played from there.
  run.runtime().addSystem(std::make_unique<quiz::Autoplay>("R"));
  run.runFor(9);
  run.tap("#quizButton3");
  ASSERT_TRUE(run.runUntil([&] { return run.find("@ResultDialog") != nullptr; }, 200));
  EXPECT_EQ(run.session().place().level, 8);
  int last = static_cast<int>(shipped.size()) - 1;
  // Slots run in rows of three, so the fourth row's third column is 3 * 3 + 2 = 11. The round was
  // played on level 8, whose reward lands in that row.
  EXPECT_EQ(run.setting("lang" + std::to_string(last) + "pizzaPart11"), 1) << "level 4's row, the third column";
}

TEST(LevelScreen, TheLanguageButtonReopensTheLanguageScreen) {
  MenuRun run("language-button");
  run.open(2, {language("en", 4)});
  run.frames(1);
  run.tap("#languageFlag");
  run.frames(1);
  EXPECT_EQ(run.scene(), 1);
}

TEST(LevelScreen, TheJingleLoopsQuietlyAndTheBubblingSoundComesEveryFifteenSeconds) {
  MenuRun run("sounds");
  run.open(2, {language("en", 4)});
  run.frames(1);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/intro"}), 1);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/toplubaloncuk"}), 1);
  EXPECT_TRUE(run.session().bubbleSoundsOn);
  engine::SoundPlayer& jingle = controller(run).jingle();
  // The jingle plays at a third of the bubbling sound's volume, 0.11 / 3 or about 0.037.
  EXPECT_NEAR(jingle.volume(), 0.11 / 3, 1e-6);
  // Just past fifteen seconds, so that the second bubbling sound has started but a third is not
  // yet due.
  run.runFor(15.1);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/toplubaloncuk"}), 2);
  EXPECT_GT(run.get("#decorations").childCount(), 0u);

  // With the sound switch off (the market is open) both players are held silent and no bubbling starts.
  run.session().bubbleSoundsOn = false;
  // The screen needs frames to notice the switch, so the volumes are read only after two of them.
  run.frames(2);
  EXPECT_EQ(jingle.volume(), 0);
  EXPECT_EQ(controller(run).bubbling().volume(), 0);
  // Another full interval passes with the switch off, and the count must stay at two.
  run.runFor(15);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/toplubaloncuk"}), 2);
  run.session().bubbleSoundsOn = true;
  run.frames(2);
  EXPECT_NEAR(jingle.volume(), 0.11 / 3, 1e-6);
  EXPECT_NEAR(controller(run).bubbling().volume(), 0.11, 1e-6);
}

TEST(LevelScreen, TheBackKeyOpensTheExitDialogEachTime) {
  MenuRun run("exit-dialog");
  run.open(2, {language("en", 4)});
  run.frames(1);
  engine::Object& dialog = run.get("#exitDialog");
  // The resting height is remembered so that the dialog can be checked to return to exactly the
  // same place. The canvas ends at 960, so anything above that is out of sight.
  float waiting = dialog.localPosition().y;
  EXPECT_GT(waiting, 960) << "the dialog waits above the screen";
  run.back();
  run.runFor(2);
  EXPECT_EQ(dialog.localPosition().y, 0);
  EXPECT_EQ(run.text("#exitDialog/Title"), "close?");
  EXPECT_EQ(run.text("#exitDialog/Yes/Label"), "yes");
  EXPECT_EQ(run.text("#exitDialog/No/Label"), "no");
  run.tap("#exitDialog/No");
  // Read directly after the tap, with no time run for a slide back.
  EXPECT_EQ(dialog.localPosition().y, waiting);
  // The second round proves that closing the dialog leaves it ready to be opened again.
  run.back();
  run.runFor(2);
  EXPECT_EQ(dialog.localPosition().y, 0);
  EXPECT_EQ(run.scene(), 2);
}

TEST(LevelScreen, YesEndsTheGameOnADesktopAndOpensThePortalInABrowser) {
  struct Case {
    const char* folder;
    engine::Platform platform;
    bool quits;
    // A count above zero also tells the test to expect the parents' gate, since only then is there
    // a link to open.
    int urlsOpened;
  };
  for (const Case& c :
       {Case{"exit-desktop", engine::Platform::Desktop, true, 0},
        Case{"exit-android", engine::Platform::Android, true, 0}, Case{"exit-web", engine::Platform::Web, false, 1}}) {
    SCOPED_TRACE(c.folder);
    MenuRun run(c.folder, c.platform);
    run.open(2, {language("en", 4)});
    run.frames(1);
    run.back();
    run.runFor(2);
    run.tap("#exitDialog/Yes");
    EXPECT_EQ(run.runtime().quitRequested(), c.quits);
    EXPECT_EQ(run.linkGateShown(), c.urlsOpened > 0) << "the portal is a link out, behind the parents' gate";
    if (run.linkGateShown()) {
      // Showing the gate must not open the address yet; that may happen only once the gate has
      // been answered.
      EXPECT_EQ(run.traced({"\"open-url\""}), 0);
      run.answerGate(MenuRun::kLinkGate);
    }
    EXPECT_EQ(run.traced({"\"open-url\""}), c.urlsOpened);
  }
}

}  // namespace
}  // namespace menustest
