// The result dialog and the exit dialog on the game screen, and rounds whose content is outside the limits.
#include "quiz_run.h"

#include "content/events.h"
#include "engine/media/image.h"
#include "quiz/result_dialog.h"
#include "shared/exit_dialog.h"

#include <algorithm>

namespace quiztest {
namespace {

// Null until the round has ended, so the tests below wait for it to become non-null.
engine::Object* resultDialog(QuizRun& run) { return run.resultDialog(); }

// `count` names the branch, "RightCount" or "WrongCount". The lookup is not checked for null, so
// the layout has to keep this path.
std::string countText(engine::Object& dialog, const std::string& count) {
  return engine::objectAtPath(dialog, count + "/Plate/Count")->get<engine::Label>()->text;
}

// Unlike the result dialog it belongs to the screen's layout from the start. Fetch it again after
// the game screen reloads, as a reference from before belongs to the old scene.
shared::ExitDialog& exitDialog(QuizRun& run) { return *run.named("Canvas/ExitDialog").get<shared::ExitDialog>(); }

std::string labelText(engine::Object& root, const std::string& path) {
  return engine::objectAtPath(root, path)->get<engine::Label>()->text;
}

// Fixed ticks until the slide has ended (at most `limit`).
int ticksToTheMiddle(QuizRun& run, int limit = 200) {
  shared::ExitDialog& exit = exitDialog(run);
  long long from = run.runtime().clock().fixedTicksDone();
  while (exit.sliding() && run.runtime().clock().fixedTicksDone() - from < limit) run.frames(1);
  // Counts fixed ticks and not frames. If the slide never ends, the loop stops at the limit and
  // the count returned is at least that limit, which no test expects.
  return static_cast<int>(run.runtime().clock().fixedTicksDone() - from);
}

TEST(ResultDialog, ShowsTheCountsInFrontOfEverythingButTheExitDialog) {
  // Six questions: five answered right and the last one wrong, which gives the counts 5 and 1
  // below.
  QuizRun run({.level = 2, .category = 1, .autoplay = "RRRRRW"});
  ASSERT_TRUE(run.runUntil([&] { return resultDialog(run) != nullptr; }, 60));
  engine::Object& dialog = *resultDialog(run);
  run.frames(1);
  EXPECT_EQ(countText(dialog, "RightCount"), "5");
  EXPECT_EQ(countText(dialog, "WrongCount"), "1");
  EXPECT_EQ(labelText(dialog, "Title"), run.session().language()->finishDialogTitle);
  // Drawn after every control, the reward wheel too, and before the exit dialog with its backdrop.
  engine::Object& dialogs = run.named("Canvas/Dialogs");
  EXPECT_EQ(dialog.parent(), &dialogs);
  // Siblings are drawn in order, so a higher index lies in front. The +1 and +2 below also keep
  // anything else from slipping in between the dialogs and the exit dialog.
  EXPECT_GT(dialogs.siblingIndex(), run.named("Canvas/PizzaWheel").siblingIndex());
  EXPECT_GT(dialogs.siblingIndex(), run.named("Canvas/Controls").siblingIndex());
  EXPECT_EQ(dialogs.siblingIndex() + 1, run.named("Canvas/ExitBackdrop").siblingIndex());
  EXPECT_EQ(dialogs.siblingIndex() + 2, run.named("Canvas/ExitDialog").siblingIndex());
  EXPECT_EQ(run.played("Sounds/tebrikler"), 1);
}

// The stars of the dialog that are lit: drawn in the picture's own colours.
int litStars(engine::Object& dialog) {
  int lit = 0;
  for (const char* star : {"First", "Second", "Third"}) {
    engine::Color colour =
        engine::objectAtPath(dialog, std::string("Backdrop/Plate/Stars/") + star)->get<engine::Image>()->color;
    // The comparison adds 1 for a star in plain white, untinted and opaque; any other colour
    // counts as unlit.
    lit += colour == engine::Color{1, 1, 1, 1};
  }
  return lit;
}

TEST(ResultDialog, TheStarsFollowTheScore) {
  struct Case {
    std::string autoplay;
    std::string score;
    int stars;
  };
  // The shipped first quiz asks nine concepts.
  for (const Case& c : {Case{"W", "0/9", 1}, Case{"RW", "5/9", 2}, Case{"R", "9/9", 3}}) {
    QuizRun run({.autoplay = c.autoplay});
    ASSERT_TRUE(run.runUntil([&] { return resultDialog(run) != nullptr; }, 80)) << c.autoplay;
    run.frames(1);
    EXPECT_EQ(run.text("scoreText"), c.score);
    EXPECT_EQ(litStars(*resultDialog(run)), c.stars) << c.score;
    EXPECT_EQ(labelText(*resultDialog(run), "Title"), run.session().language()->finishDialogTitle) << c.score;
    std::string score = c.score;
    // A slash would be taken for a folder in the screenshot's name, so "5/9" becomes "5-9".
    std::replace(score.begin(), score.end(), '/', '-');
    run.screenshot("result-dialog-" + score);
  }
}

TEST(ResultDialog, StarsEarnedCountHalfAndAllOfTheAnswers) {
  struct Case {
    int right, asked, stars;
  };
  // One star is given for any result, even 0/9. Half the answers earn the second: 4/9 falls short,
  // 5/9 and exactly 1/2 reach it. All of them earn the third, except that 0/0 stays at one star
  // although nothing was missed.
  for (const Case& c : {Case{0, 9, 1}, Case{4, 9, 1}, Case{5, 9, 2}, Case{8, 9, 2}, Case{9, 9, 3}, Case{1, 2, 2},
                        Case{0, 1, 1}, Case{1, 1, 3}, Case{0, 0, 1}})
    EXPECT_EQ(quiz::starsEarned(c.right, c.asked), c.stars) << c.right << "/" << c.asked;
}

// Levels count from 1 and quizzes within a level from 0. Where there is no next quiz, the expected
// place is the one just played.
struct WalkCase {
  int level, category;
  int nextLevel, nextCategory;
};

TEST(ResultDialog, NextQuizWalksThreeCategoriesPerLevelThenOpensTheExitDialog) {
  for (const WalkCase& c : {WalkCase{1, 0, 1, 1}, WalkCase{1, 1, 1, 2}, WalkCase{2, 2, 3, 0}, WalkCase{4, 2, 4, 2}}) {
    // A category with a single concept ends after one answer, which keeps each walk short.
    QuizRun run({.level = c.level, .category = c.category, .autoplay = "R", .catalogue = catalogueOf(category(1, 1))});
    ASSERT_TRUE(run.runUntil([&] { return resultDialog(run) != nullptr; }, 10));
    run.frames(1);
    resultDialog(run)->get<quiz::ResultDialog>()->nextQuiz();
    run.frames(2);
    EXPECT_EQ(run.session().place().level, c.nextLevel);
    EXPECT_EQ(run.session().place().quiz, c.nextCategory);
    bool last = c.level == 4 && c.category == 2;
    // Either sign counts as opened: the panel is on its way or has already reached the middle.
    EXPECT_EQ(exitDialog(run).sliding() || exitDialog(run).object().localPosition().y == 0, last);
    EXPECT_EQ(resultDialog(run) == nullptr, !last) << "the next quiz loads the game screen again";
    EXPECT_EQ(run.session().currentLevel()->id, c.nextLevel);
  }
  // What comes after a level's third quiz depends on the number of levels: {4, 2} is the end of
  // four levels, but leads to {5, 0} when there are eight.
  EXPECT_EQ(quiz::quizAfter({4, 2}, 4), std::nullopt);
  EXPECT_EQ(quiz::quizAfter({2, 2}, 4), (quiz::QuizPlace{3, 0}));
  EXPECT_EQ(quiz::quizAfter({4, 2}, 8), (quiz::QuizPlace{5, 0}));
  EXPECT_EQ(quiz::quizAfter({8, 2}, 8), std::nullopt);
}

TEST(ResultDialog, ReplayPlaysTheSameQuizAgainAndClearsTheFinalState) {
  QuizRun run({.level = 3, .category = 1, .autoplay = "R", .catalogue = catalogueOf(category(1, 1))});
  ASSERT_TRUE(run.runUntil([&] { return resultDialog(run) != nullptr; }, 10));
  // The end of a round locks the reward buttons; replaying has to start with them unlocked, or the
  // new round would inherit the old one's final state.
  EXPECT_TRUE(run.round().rewardButtonsLocked());
  resultDialog(run)->get<quiz::ResultDialog>()->replay();
  run.frames(2);
  EXPECT_FALSE(run.round().rewardButtonsLocked()) << "the new round's";
  EXPECT_EQ(resultDialog(run), nullptr);
  EXPECT_EQ(run.session().place().level, 3);
  EXPECT_EQ(run.session().place().quiz, 1);
  EXPECT_EQ(run.runtime().sceneIndex(), 4);
}

TEST(ExitDialog, SlidesFromAHeightOf500ToTheMiddleIn21Ticks) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  run.frames(2);
  shared::ExitDialog& exit = exitDialog(run);
  // Placed by hand at 500 so the count is a round one: the panel moves 25 a tick, which makes 20
  // ticks, and one more tick finds it in the middle and ends the slide.
  exit.object().setLocalPosition({0, 500, 0});
  exit.open();
  EXPECT_EQ(ticksToTheMiddle(run), 21);
  EXPECT_EQ(exit.object().localPosition(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(labelText(exit.object(), "Title"), "Leave?");
  EXPECT_EQ(labelText(exit.object(), "Yes/Label"), "Yes");
  EXPECT_EQ(labelText(exit.object(), "No/Label"), "No");
}

TEST(ExitDialog, ReopeningSnapsAtOnceAndClosingMidSlideStartsOver) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  run.frames(2);
  shared::ExitDialog& exit = exitDialog(run);
  engine::Vec3 waiting = exit.waitingPlace();
  EXPECT_GT(waiting.y, 960 + 380) << "the waiting panel is out of sight above the screen";
  exit.open();
  ticksToTheMiddle(run);
  exit.open();
  // Opened again where it already stands, the panel has no way to go, so the slide ends on its
  // first tick.
  EXPECT_EQ(ticksToTheMiddle(run), 1);
  EXPECT_EQ(exit.object().localPosition(), (engine::Vec3{0, 0, 0}));

  exit.close();
  EXPECT_EQ(exit.object().localPosition(), waiting);
  exit.open();
  run.runFor(0.1);
  exit.close();
  EXPECT_EQ(exit.object().localPosition(), waiting);
  // Closing puts the panel back at once but does not end a slide in progress. The slide carries on
  // from the waiting place, so the next tick finds the panel 25 lower.
  EXPECT_TRUE(exit.sliding());
  long long from = run.runtime().clock().fixedTicksDone();
  while (run.runtime().clock().fixedTicksDone() == from) run.frames(1);
  EXPECT_FLOAT_EQ(exit.object().localPosition().y, waiting.y - 25);
}

TEST(ExitDialog, TheBackKeyClosesAnOpenPriceDialogBeforeItOpensTheExitDialog) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  run.frames(2);
  run.round().openPriceDialog();
  ASSERT_TRUE(run.round().priceDialogOpen());
  run.back();
  run.frames(1);
  EXPECT_FALSE(exitDialog(run).sliding());
  EXPECT_FALSE(run.round().priceDialogOpen());
  // Locks the buttons through the event, without playing a round to its end, to see that opening
  // the exit dialog with the back key unlocks them again.
  content::publish(content::RewardButtonsLocked{true});
  run.back();
  EXPECT_TRUE(exitDialog(run).sliding()) << "the press of any frame counts";
  EXPECT_FALSE(run.round().rewardButtonsLocked());
}

TEST(ExitDialog, TheResultDialogsMenuButtonOpensIt) {
  QuizRun run({.autoplay = "R", .catalogue = catalogueOf(category(1, 1))});
  ASSERT_TRUE(run.runUntil([&] { return resultDialog(run) != nullptr; }, 10));
  run.frames(1);
  resultDialog(run)->get<quiz::ResultDialog>()->goToMenu();
  // The menu button does not leave the game screen directly; it asks through the exit dialog
  // first.
  EXPECT_TRUE(exitDialog(run).sliding());
}

struct LimitCase {
  int bubbleCount;
  int concepts;
  int answerBubbles;
  int speechStep;
};

TEST(ContentOutsideTheLimits, AnswerBubblesStayWithinOneToNineAndTheConceptsThereAre) {
  // Twelve bubbles are cut to nine although ten concepts exist, zero is raised to one, and nine
  // are cut to three because there are only three concepts. The last two share speech step 21
  // despite showing one and three bubbles.
  for (const LimitCase& c : {LimitCase{12, 10, 9, 46}, LimitCase{0, 3, 1, 21}, LimitCase{9, 3, 3, 21}}) {
    QuizRun run({.catalogue = catalogueOf(category(c.bubbleCount, c.concepts))});
    ASSERT_TRUE(run.untilAsking()) << c.bubbleCount;
    EXPECT_EQ(run.round().spawnStep(), c.speechStep) << c.bubbleCount;
    EXPECT_EQ(static_cast<int>(run.answerBubbles().size()), c.answerBubbles) << c.bubbleCount;
  }
}

TEST(ContentOutsideTheLimits, ACategoryWithoutConceptsEndsAtOnceAndEarnsNothing) {
  QuizRun run({.catalogue = catalogueOf(category(3, 0))});
  run.frames(2);
  // With nothing to ask, the result dialog is there within two frames of the start.
  ASSERT_NE(resultDialog(run), nullptr);
  EXPECT_EQ(countText(*resultDialog(run), "RightCount"), "0");
  EXPECT_EQ(countText(*resultDialog(run), "WrongCount"), "0");
  EXPECT_EQ(run.text("scoreText"), "0/0");
  // The missing key shows that no reward piece was stored: 0/0 must not pass for a perfect score.
  EXPECT_FALSE(run.runtime().settings().hasKey("lang0pizzaPart0"));
}

TEST(ContentOutsideTheLimits, CrossWithEntriesThatNameNoConceptAreNeverShown) {
  Category c = category(3, 4);
  // Concept 1 gets "x, 2,99,3" and the others "x, 2,99,1". Only the last entry names a concept:
  // "x" is no number, 99 is beyond the four there are, and " 2" is not accepted with its leading
  // space.
  for (auto& s : c.subCategories) s.crossWith = "x, 2,99," + std::to_string(s.id == 1 ? 3 : 1);
  QuizRun run({.catalogue = catalogueOf(c)});
  for (int question = 0; question < 4; ++question) {
    ASSERT_TRUE(run.untilAsking());
    std::string asked = run.round().expectedPictureName();
    auto bubbles = run.answerBubbles();
    // The category asks for three bubbles, but the gap left by the rejected entries is not filled
    // with other concepts.
    ASSERT_EQ(bubbles.size(), 2u) << "the asked concept and its one real cross entry";
    shared::Bubble* other = run.answerShowing(asked, false);
    ASSERT_TRUE(other);
    // Concept 1 is the cat and its one valid cross entry, 3, is the cow; every other concept is
    // crossed with the cat.
    EXPECT_EQ(QuizRun::pictureOf(*other), asked == "cat" ? "cow" : "cat");
    run.tapBubble(*run.answerShowing(asked));
    // Lets the answered question pass before the next wait for one. After the fourth answer it
    // also gives the result dialog time to appear for the check below.
    run.runFor(3.6);
  }
  EXPECT_EQ(run.round().rightAnswers(), 4);
  EXPECT_NE(resultDialog(run), nullptr);
}

}  // namespace
}  // namespace quiztest
