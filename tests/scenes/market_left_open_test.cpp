// Leaving a screen with its market still open leaves nothing of it behind. The road there: a parent holds
// the parents' corner button while another finger opens the market, the corner opens over the market, and
// its way to the language screen leaves the level screen. The next round still says its word again.
#include "screen_run.h"

#include "market/market_door.h"
#include "menus/category_screen.h"
#include "menus/language_screen.h"
#include "menus/level_screen.h"
#include "menus/parents_corner.h"
#include "menus/parents_gate.h"
#include "quiz/concept_speech.h"
#include "quiz/round_controller.h"

namespace screentest {
namespace {

void answerGate(ScreenRun& run) {
  int answer = run.behaviour<menus::ParentsGate>().expectedAnswer();
  for (char digit : std::to_string(answer)) run.behaviour<menus::ParentsGate>().typeDigit(digit - '0');
}

TEST(MarketLeftOpen, ASceneLeftWithTheMarketOpenLeavesTheNextRoundsWordAgainAsItWas) {
  ScreenRun run({.scene = 2});
  run.runFor(3);
  engine::Input& input = run.runtime().input();
  engine::Vec2 padlock = ScreenRun::middleOf(run.at("Canvas/ParentsButton"));
  input.queuePointer(engine::Input::PointerAction::Down, padlock, 0);
  run.frames(1);
  engine::Vec2 basket = ScreenRun::middleOf(run.at("Canvas/MarketButton"));
  input.queuePointer(engine::Input::PointerAction::Down, basket, 1);
  run.frames(1);
  input.queuePointer(engine::Input::PointerAction::Up, basket, 1);
  run.frames(1);
  ASSERT_TRUE(run.behaviour<market::MarketDoor>().marketOpen());
  run.runFor(menus::ParentsCornerButton::kHoldSeconds + 0.2);
  input.queuePointer(engine::Input::PointerAction::Up, padlock, 0);
  run.frames(1);
  ASSERT_TRUE(run.behaviour<menus::ParentsCornerButton>().cornerOpen()) << "the corner opens over the market";
  ASSERT_TRUE(run.behaviour<market::MarketDoor>().marketOpen());
  answerGate(run);
  run.runFor(1);
  run.tap(run.at("ParentsLayer/ParentsCorner/Panel/Settings/Language"));
  ASSERT_TRUE(run.runUntil([&] { return run.runtime().sceneIndex() == 1; }, 3));

  run.runFor(1.5);
  run.behaviour<menus::LanguageScreen>().chooseLanguage(0);
  ASSERT_TRUE(run.runUntil([&] { return run.runtime().sceneIndex() == 2; }, 5));
  run.runFor(1);
  run.behaviour<menus::LevelScreen>().openLevel(1);
  ASSERT_TRUE(run.runUntil([&] { return run.runtime().sceneIndex() == 3; }, 5));
  run.runFor(1);
  run.behaviour<menus::CategoryScreen>().openQuiz(1);
  ASSERT_TRUE(run.runUntil([&] { return run.runtime().sceneIndex() == 4; }, 5));

  std::size_t roundStart = run.traceMark();
  auto& round = run.behaviour<quiz::RoundController>();
  ASSERT_TRUE(run.runUntil([&] { return round.asking(); }, 20));
  std::string word = "_" + round.expectedPictureName();
  run.runFor(quiz::ConceptSpeech::kWordAgainSeconds + 1);
  int spoken = 0;
  for (const std::string& clip : run.clips(roundStart)) spoken += clip.ends_with(word);
  EXPECT_EQ(spoken, 2) << "the word and the word again, as in a round reached without the market: " << word;
}

}  // namespace
}  // namespace screentest
