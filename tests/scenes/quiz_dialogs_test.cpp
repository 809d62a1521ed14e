// The result dialog and the exit dialog on the game screen, and rounds whose content is outside the limits.
#include "quiz_run.h"

#include "menus/exit_control.h"
#include "quiz/tebrik_controller.h"

namespace quiztest {
namespace {

engine::Object* resultDialog(QuizRun& run) {
  auto dialogs = run.canvasChildrenNamed("tebriklerDialog");
  return dialogs.empty() ? nullptr : dialogs.front();
}

std::string countText(engine::Object& dialog, std::size_t child) {
  return dialog.child(child)->child(0)->child(0)->get<engine::Label>()->text;
}

menus::ExitControl& exitDialog(QuizRun& run) { return *run.scene().findByName("CloseDialog")->get<menus::ExitControl>(); }

// Fixed ticks until the slide has ended (at most `limit`).
int ticksToTheMiddle(QuizRun& run, int limit = 200) {
  menus::ExitControl& exit = exitDialog(run);
  long long from = run.runtime().clock().fixedTicksDone();
  while (exit.openDialog && run.runtime().clock().fixedTicksDone() - from < limit) run.frames(1);
  return static_cast<int>(run.runtime().clock().fixedTicksDone() - from);
}

TEST(ResultDialog, ShowsTheCountsInFrontOfEverythingButTheExitDialog) {
  QuizRun run({.level = 2, .category = 1, .autoplay = "RRRRRW"});
  ASSERT_TRUE(run.runUntil([&] { return resultDialog(run) != nullptr; }, 60));
  engine::Object& dialog = *resultDialog(run);
  run.frames(1);
  EXPECT_EQ(countText(dialog, 6), "5");
  EXPECT_EQ(countText(dialog, 7), "1");
  EXPECT_EQ(dialog.child(1)->get<engine::Label>()->text, state::currentLanguage()->finishDialogTitle);
  EXPECT_EQ(dialog.siblingIndex() + 1, run.tagged("closeDialog")->siblingIndex());
  EXPECT_EQ(run.played("Sounds/tebrikler"), 1);
  // The reward wheel is the fourth child from the end of the canvas, as the market button expects.
  EXPECT_EQ(run.canvas().child(run.canvas().childCount() - 4)->name(), "PizzaWheel");
}

struct WalkCase {
  int level, category;
  int nextLevel, nextCategory;
};

TEST(ResultDialog, NextQuizWalksThreeCategoriesPerLevelThenOpensTheExitDialog) {
  for (const WalkCase& c : {WalkCase{1, 0, 1, 1}, WalkCase{1, 1, 1, 2}, WalkCase{2, 2, 3, 0}, WalkCase{4, 2, 4, 2}}) {
    QuizRun run({.level = c.level, .category = c.category, .autoplay = "R", .catalogue = catalogueOf(category(1, 1))});
    ASSERT_TRUE(run.runUntil([&] { return resultDialog(run) != nullptr; }, 10));
    run.frames(1);
    resultDialog(run)->get<quiz::TebrikController>()->nextCategory();
    run.frames(2);
    EXPECT_EQ(state::LevelControllerScript::level, c.nextLevel);
    EXPECT_EQ(state::CategoryScript::category_number, c.nextCategory);
    bool last = c.level == 4 && c.category == 2;
    EXPECT_EQ(exitDialog(run).openDialog || exitDialog(run).object().localPosition().y == 0, last);
    EXPECT_EQ(resultDialog(run) == nullptr, !last) << "the next quiz loads the game screen again";
    EXPECT_EQ(state::CategoryScript::currentlevelInfo->id, c.nextLevel);
  }
  EXPECT_EQ(quiz::nextQuiz({4, 2}), std::nullopt);
  EXPECT_EQ(quiz::nextQuiz({2, 2}), (quiz::QuizPlace{3, 0}));
}

TEST(ResultDialog, ReplayPlaysTheSameQuizAgainAndClearsTheFinalState) {
  QuizRun run({.level = 3, .category = 1, .autoplay = "R", .catalogue = catalogueOf(category(1, 1))});
  ASSERT_TRUE(run.runUntil([&] { return resultDialog(run) != nullptr; }, 10));
  EXPECT_TRUE(state::MainScript::notPressAny);
  resultDialog(run)->get<quiz::TebrikController>()->restart();
  run.frames(2);
  EXPECT_FALSE(state::MainScript::notPressAny);
  EXPECT_EQ(resultDialog(run), nullptr);
  EXPECT_EQ(state::LevelControllerScript::level, 3);
  EXPECT_EQ(state::CategoryScript::category_number, 1);
  EXPECT_EQ(run.runtime().sceneIndex(), 4);
}

TEST(ExitDialog, SlidesFromAHeightOf500ToTheMiddleIn21Ticks) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  run.frames(2);
  menus::ExitControl& exit = exitDialog(run);
  exit.object().setLocalPosition({0, 500, 0});
  exit.OpenDialog();
  EXPECT_EQ(ticksToTheMiddle(run), 21);
  EXPECT_EQ(exit.object().localPosition(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(exit.object().child(2)->get<engine::Label>()->text, "Leave?");
  EXPECT_EQ(exit.object().child(1)->child(0)->get<engine::Label>()->text, "Yes");
  EXPECT_EQ(exit.object().child(3)->child(0)->get<engine::Label>()->text, "No");
}

TEST(ExitDialog, ReopeningSnapsAtOnceAndClosingMidSlideStartsOver) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  run.frames(2);
  menus::ExitControl& exit = exitDialog(run);
  engine::Vec3 waiting = exit.posPrev;
  EXPECT_GT(waiting.y, 960 + 380) << "the waiting panel is out of sight above the screen";
  exit.OpenDialog();
  ticksToTheMiddle(run);
  exit.OpenDialog();
  EXPECT_EQ(ticksToTheMiddle(run), 1);
  EXPECT_EQ(exit.object().localPosition(), (engine::Vec3{0, 0, 0}));

  exit.CloseDialog();
  EXPECT_EQ(exit.object().localPosition(), waiting);
  exit.OpenDialog();
  run.runFor(0.1);
  exit.CloseDialog();
  EXPECT_EQ(exit.object().localPosition(), waiting);
  EXPECT_TRUE(exit.openDialog);
  long long from = run.runtime().clock().fixedTicksDone();
  while (run.runtime().clock().fixedTicksDone() == from) run.frames(1);
  EXPECT_FLOAT_EQ(exit.object().localPosition().y, waiting.y - 25);
}

TEST(ExitDialog, TheBackKeyOpensItUnlessThePriceDialogIsOpen) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  run.frames(2);
  state::PriceDialogControl::isOpen = true;
  run.pressBack();
  run.frames(1);
  EXPECT_FALSE(exitDialog(run).openDialog);
  state::PriceDialogControl::isOpen = false;
  state::MainScript::notPressAny = true;
  while (!exitDialog(run).openDialog && run.time() < 5) run.pressBack();
  EXPECT_TRUE(exitDialog(run).openDialog);
  EXPECT_FALSE(state::MainScript::notPressAny);
}

TEST(ExitDialog, TheResultDialogsMenuButtonOpensIt) {
  QuizRun run({.autoplay = "R", .catalogue = catalogueOf(category(1, 1))});
  ASSERT_TRUE(run.runUntil([&] { return resultDialog(run) != nullptr; }, 10));
  run.frames(1);
  resultDialog(run)->get<quiz::TebrikController>()->gotomenu();
  EXPECT_TRUE(exitDialog(run).openDialog);
}

struct LimitCase {
  int bubbleCount;
  int concepts;
  int answerBubbles;
  int speechStep;
};

TEST(ContentOutsideTheLimits, AnswerBubblesStayWithinOneToNineAndTheConceptsThereAre) {
  for (const LimitCase& c : {LimitCase{12, 10, 9, 46}, LimitCase{0, 3, 1, 21}, LimitCase{9, 3, 3, 21}}) {
    QuizRun run({.catalogue = catalogueOf(category(c.bubbleCount, c.concepts))});
    ASSERT_TRUE(run.untilAsking()) << c.bubbleCount;
    EXPECT_EQ(run.round().animNumber, c.speechStep) << c.bubbleCount;
    EXPECT_EQ(static_cast<int>(run.answerBubbles().size()), c.answerBubbles) << c.bubbleCount;
  }
}

TEST(ContentOutsideTheLimits, ACategoryWithoutConceptsEndsAtOnceAndEarnsNothing) {
  QuizRun run({.catalogue = catalogueOf(category(3, 0))});
  run.frames(2);
  ASSERT_NE(resultDialog(run), nullptr);
  EXPECT_EQ(countText(*resultDialog(run), 6), "0");
  EXPECT_EQ(countText(*resultDialog(run), 7), "0");
  EXPECT_EQ(run.text("scoreText"), "0/0");
  EXPECT_FALSE(run.runtime().settings().hasKey("lang0pizzaPart0"));
}

TEST(ContentOutsideTheLimits, CrossWithEntriesThatNameNoConceptAreNeverShown) {
  Category c = category(3, 4);
  for (auto& s : c.subCategories) s.crossWith = "x, 2,99," + std::to_string(s.id == 1 ? 3 : 1);
  QuizRun run({.catalogue = catalogueOf(c)});
  for (int question = 0; question < 4; ++question) {
    ASSERT_TRUE(run.untilAsking());
    std::string asked = run.round().expectedPictureName();
    auto bubbles = run.answerBubbles();
    ASSERT_EQ(bubbles.size(), 2u) << "the asked concept and its one real cross entry";
    engine::Object* other = run.answerShowing(asked, false);
    ASSERT_TRUE(other);
    EXPECT_EQ(QuizRun::pictureOf(*other), asked == "cat" ? "cow" : "cat");
    run.tapBubble(*run.answerShowing(asked));
    run.runFor(3.6);
  }
  EXPECT_EQ(run.round().correctAnsweredCount, 4);
  EXPECT_NE(resultDialog(run), nullptr);
}

}  // namespace
}  // namespace quiztest
