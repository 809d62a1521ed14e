// The category screen on its real layout: the level's quizzes, the section music, the preset bubbles'
// bursts after the decoration wave, a tap that speaks the quiz and opens the game, and the ways back.
#include "menus_run.h"

#include <filesystem>
#include <fstream>

#include "content/events.h"
#include "engine/interface/animator.h"
#include "engine/media/sound.h"
#include "menus/category_screen.h"

namespace menustest {
namespace {

menus::CategoryScreen& controller(MenuRun& run) { return *run.get("CategoryScreen").get<menus::CategoryScreen>(); }

// Opens the category screen of this level of a language with four levels of three quizzes.
void openLevel(MenuRun& run, int level) {
  run.open(3, {language("en", 4)});
  // The level is chosen after the scene is open but before its first frame, so that the screen
  // starts on it; the session's quiz is kept.
  run.session().moveTo(level, run.session().place().quiz);
  run.frames(1);
}

engine::Animator& bodyAnimator(MenuRun& run, int quiz) {
  return *run.get("#quizButton" + std::to_string(quiz) + "/Bubble/Body").get<engine::Animator>();
}

TEST(CategoryScreen, ShowsTheLevelsNameAndItsQuizzes) {
  MenuRun run("names");
  openLevel(run, 2);
  EXPECT_EQ(run.text("#levelName"), "en level 2");
  for (int quiz = 1; quiz <= 3; ++quiz)
    EXPECT_EQ(run.text("#quizButton" + std::to_string(quiz) + "/Bubble/Body/Name"),
              "en quiz 2." + std::to_string(quiz));
}

TEST(CategoryScreen, ALevelOutsideTheLanguageOffersNothingAndATapDoesNothing) {
  MenuRun run("outside");
  openLevel(run, 6);
  EXPECT_EQ(run.text("#levelName"), "");
  EXPECT_EQ(run.session().currentLevel(), nullptr);
  run.tap("#quizButton1");
  // Three seconds outlast the two that a valid tap takes to open the game, so a late scene change
  // would be noticed.
  run.runFor(3);
  EXPECT_EQ(run.scene(), 3);
}

TEST(CategoryScreen, ATapSpeaksTheQuizAndOpensTheGameTwoSecondsLaterAndASecondTapIsIgnored) {
  MenuRun run("tap");
  openLevel(run, 1);
  run.tap("#quizButton2");
  double tapped = run.time();
  run.tap("#quizButton3");
  // Buttons count from 1 and the session's quiz from 0: button 2 is stored as 1, and a second tap
  // that counted would have stored 2.
  EXPECT_EQ(run.session().place().quiz, 1);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/AnaKavramlar/en_cat_animals"}), 1);
  double opened = run.runUntilSceneChanges(4);
  EXPECT_EQ(run.scene(), 4);
  EXPECT_NEAR(opened - tapped, 2.0, 0.05);
  EXPECT_EQ(run.session().place().quiz, 1);
}

TEST(CategoryScreen, AQuizSoundWeDoNotShipIsLookedForButNeverOutsideTheMediaFolder) {
  struct Case {
    std::string soundFileName;
    bool lookedFor;  // in the media folder: its copy, which does not decode, is then removed
  };
  // Both cases plant the same undecodable file inside the media folder. The plain name finds it,
  // and it is removed; the name with ../ points one folder higher, so the planted file must
  // survive. Whether it is still there afterwards shows if it was looked for.
  for (const Case& c : std::vector<Case>{{"xx_cat_none.ogg", true}, {"../xx_cat_none.ogg", false}}) {
    MenuRun run("fetched-sound");
    auto languages = content::Languages{language("en", 1)};
    languages[0].levels[0].mainCategories[0].soundFileName = c.soundFileName;
    run.open(3, languages);
    const fs::path cached = run.runtime().files().persistentDataPath() / "media" / "xx_cat_none.ogg";
    fs::create_directories(cached.parent_path());
    std::ofstream(cached) << "no sound";
    run.frames(1);
    run.tap("#quizButton1");
    double tapped = run.time();
    double opened = run.runUntilSceneChanges(10);
    EXPECT_EQ(run.scene(), 4) << c.soundFileName;
    // A sound that cannot be played does not hold up the game, which opens after the usual two
    // seconds.
    EXPECT_NEAR(opened - tapped, 2.0, 0.1) << c.soundFileName;
    EXPECT_EQ(fs::exists(cached), !c.lookedFor) << c.soundFileName;
    EXPECT_EQ(run.traced({"\"request\"", "xx_cat_none.ogg"}), 0) << run.trace();  // the network is off
    EXPECT_EQ(run.traced({"\"request\"", "../"}), 0) << run.trace();
  }
}

TEST(CategoryScreen, TheBackKeyWithinTwoSecondsOfATapCancelsTheGame) {
  MenuRun run("back-after-tap");
  openLevel(run, 1);
  run.tap("#quizButton1");
  run.runFor(1);
  run.back();
  run.frames(1);
  EXPECT_EQ(run.scene(), 2);
  // One second had passed before the back key, so three more run well past the moment the game
  // would have opened.
  run.runFor(3);
  EXPECT_EQ(run.scene(), 2) << "the game screen does not open";
}

TEST(CategoryScreen, TheBackButtonReturnsToTheLevelScreen) {
  MenuRun run("back-button");
  openLevel(run, 1);
  run.tap("#canvas/BackButton");
  run.frames(1);
  EXPECT_EQ(run.scene(), 2);
}

TEST(CategoryScreen, PresetBubblesBurstFourPointFourSecondsAfterTheWaveAndOneSecondApart) {
  MenuRun run("bursts");
  openLevel(run, 1);
  engine::Animator& holder = *run.get("#quizButton1").get<engine::Animator>();
  // The holder's animator stays disabled during the decoration wave, and its enabling marks the
  // wave's end, from which the bursts are timed. The loop below gives up at 5 seconds.
  EXPECT_FALSE(holder.enabled);
  while (!holder.enabled && run.time() < 5) run.frames(1);
  double waveEnded = run.time();
  EXPECT_GT(waveEnded, 2.0) << "fifty bubbles, 0.04 s apart";
  EXPECT_GT(run.get("#decorations").childCount(), 40u);
  for (int quiz = 1; quiz <= 3; ++quiz) {
    // The bursts fall 4.4, 5.4 and 6.4 seconds after the wave. Each is bracketed: no burn 0.05 s
    // before, burn 0.05 s after. The wait is worked out from the current time, so small overruns
    // do not add up from one bubble to the next.
    double burstAt = waveEnded + 4.4 + (quiz - 1);
    run.runFor(burstAt - run.time() - 0.05);
    EXPECT_NE(bodyAnimator(run, quiz).currentClip(), "burn") << quiz;
    run.runFor(0.1);
    EXPECT_EQ(bodyAnimator(run, quiz).currentClip(), "burn") << quiz;
    if (quiz < 3) {
      EXPECT_NE(bodyAnimator(run, quiz + 1).currentClip(), "burn") << quiz;
    }
  }
  // Once straightened, each bubble turns round and keeps turning.
  run.runFor(8);
  for (int quiz = 1; quiz <= 3; ++quiz) EXPECT_EQ(bodyAnimator(run, quiz).currentClip(), "turn_continuous") << quiz;
}

TEST(CategoryScreen, IntroThenLoopAndTheMarketSilencesItWhileItIsOpen) {
  MenuRun run("music");
  openLevel(run, 1);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/bolumintro"}), 1);
  int loopsBefore = run.traced({"\"sound\"", "Sounds/bolumloop"});  // the splash screen's tune
  // No new loop in 12.9 seconds and exactly one in the next 0.2 place the change from intro to
  // loop about 13 seconds after the screen starts.
  run.runFor(12.9);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/bolumloop"}), loopsBefore);
  run.runFor(0.2);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/bolumloop"}), loopsBefore + 1);

  engine::SoundPlayer& music = *controller(run).music();
  EXPECT_EQ(music.volume(), 1);
  // The events are published by hand and no market is opened, so this checks that the music
  // follows the events alone.
  content::publish(content::MarketOpened{});
  EXPECT_EQ(music.volume(), 0);
  run.frames(3);
  EXPECT_EQ(music.volume(), 0) << "once, not again at every tick";
  content::publish(content::MarketClosed{});
  EXPECT_EQ(music.volume(), 1);
}

}  // namespace
}  // namespace menustest
