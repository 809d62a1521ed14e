// Mistakes that teach: after a wrong pop the right answer's bubble stays up, glowing, while the other
// bubbles burst, its word is said once more, and it bursts when the pause ends; the parents' corner's
// switch turns that off. The pause, the score and the next question keep their times either way.
#include "quiz_run.h"

namespace quiztest {
namespace {

constexpr double kFrame = 1.0 / 60;

Start withRightAnswerShown(bool on) {
  return {.catalogue = catalogueOf(category(3, 3)), .prepareData = rightAnswerShown(on)};
}

bool glows(const shared::Bubble& bubble) { return bubble.highlight && bubble.highlight->activeSelf(); }

// One question answered by a tap on the right or a wrong bubble, watched until the next question asks.
struct Answered {
  QuizRun run;
  std::string picture;  // the asked concept's
  std::string speech;   // its word
  engine::ObjectRef rightBubble;
  std::vector<engine::ObjectRef> otherBubbles;
  double judgedAt = 0;
  bool rightGlowedWhileJudged = false;
  bool rightPictureShownWhileJudged = false;
  bool othersGoneWhileJudged = false;
  double rightGoneAt = -1;
  double nextAskedAt = 0;

  // `screenshot`: the name of a picture of the pause, taken while the marks show.
  Answered(Start start, bool tapRight, const std::string& screenshot = "") : run(std::move(start)) {
    EXPECT_TRUE(run.untilAsking());
    picture = run.round().expectedPictureName();
    speech = "Sounds/tr_" + picture;
    rightBubble = engine::ObjectRef(&run.answerShowing(picture)->object());
    for (shared::Bubble* other : run.answerBubbles())
      if (&other->object() != rightBubble.get()) otherBubbles.emplace_back(&other->object());
    shared::Bubble* tapped = tapRight ? rightBubble->get<shared::Bubble>() : run.answerShowing(picture, false);
    run.tapBubble(*tapped);
    engine::Object& mark = run.named(tapRight ? "Canvas/ConceptWord/RightMark" : "Canvas/ConceptWord/WrongMark");
    EXPECT_TRUE(run.runUntil([&] { return mark.activeSelf(); }, 2));
    judgedAt = run.time();
    run.runFor(1);
    if (!screenshot.empty()) run.screenshot(screenshot);
    if (auto* right = rightBubble ? rightBubble->get<shared::Bubble>() : nullptr) {
      rightGlowedWhileJudged = glows(*right);
      rightPictureShownWhileJudged = right->picture->activeInTree();
    }
    othersGoneWhileJudged = std::none_of(otherBubbles.begin(), otherBubbles.end(), [](auto& b) { return bool(b); });
    EXPECT_TRUE(run.runUntil(
        [&] {
          if (rightGoneAt < 0 && !rightBubble) rightGoneAt = run.time();
          return !mark.activeSelf() && run.round().asking();
        },
        10));
    nextAskedAt = run.time();
  }
};

TEST(RightAnswer, AfterAWrongPopTheRightBubbleStaysGlowingAndGoesWhenThePauseEnds) {
  Answered wrong(withRightAnswerShown(true), false, "right-answer-after-a-wrong-one");
  EXPECT_TRUE(wrong.rightGlowedWhileJudged);
  EXPECT_TRUE(wrong.rightPictureShownWhileJudged);
  EXPECT_TRUE(wrong.othersGoneWhileJudged) << "the other bubbles burst as after any pop";
  EXPECT_GT(wrong.rightGoneAt, wrong.judgedAt + quiz::RoundController::kFeedbackSeconds - kFrame);
  EXPECT_LT(wrong.rightGoneAt, wrong.judgedAt + quiz::RoundController::kFeedbackSeconds + 0.5)
      << "it bursts as the next question starts";
}

TEST(RightAnswer, AfterAWrongPopItsWordIsSaidOnceMoreAfterTheWrongSound) {
  Answered wrong(withRightAnswerShown(true), false);
  std::vector<double> words, wrongSounds;
  for (const auto& p : wrong.run.sounds()) {
    if (p.clip == wrong.speech) words.push_back(p.t);
    if (p.clip == "Sounds/false") wrongSounds.push_back(p.t);
  }
  ASSERT_EQ(wrongSounds.size(), 1u);
  ASSERT_EQ(words.size(), 2u) << "the question's speech, then once more";
  EXPECT_NEAR(words[1] - wrongSounds[0], quiz::RoundController::kRightWordSeconds, kFrame + 1e-6);
  EXPECT_LT(words[1], wrong.nextAskedAt) << "within the pause";
}

TEST(RightAnswer, NothingStaysAndNothingIsSaidAfterARightPopOrWithTheSwitchOff) {
  struct Case {
    bool switchOn;
    bool tapRight;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    Answered answered(withRightAnswerShown(c.switchOn), c.tapRight);
    EXPECT_FALSE(answered.rightGlowedWhileJudged) << c.switchOn << c.tapRight;
    EXPECT_FALSE(answered.rightBubble) << "gone with the pop";
    EXPECT_EQ(answered.run.played(answered.speech), 1) << "the word only at the question's speech step";
  }
}

TEST(RightAnswer, ThePauseAndTheNextQuestionKeepTheirTimes) {
  Answered shown(withRightAnswerShown(true), false);
  Answered notShown(withRightAnswerShown(false), false);
  EXPECT_DOUBLE_EQ(shown.judgedAt, notShown.judgedAt);
  EXPECT_DOUBLE_EQ(shown.nextAskedAt, notShown.nextAskedAt);
  EXPECT_EQ(shown.run.text("scoreText"), notShown.run.text("scoreText"));
}

TEST(RightAnswer, TheSwitchIsOnWhenNothingIsStored) {
  Answered wrong({.catalogue = catalogueOf(category(3, 3))}, false);
  EXPECT_TRUE(wrong.rightGlowedWhileJudged);
}

}  // namespace
}  // namespace quiztest
