// The word again: while a question waits for its answer, its word is said again six seconds after it was
// last heard, twice at most; a pop ends that, the replay button starts the six seconds anew, and the
// parents' corner's switch, read at each repeat, can turn it off. A dialog in front of the game holds
// the repeats until it goes.
#include "quiz_run.h"

#include "content/parents_settings.h"
#include "shared/exit_dialog.h"

namespace quiztest {
namespace {

constexpr double kFrame = 1.0 / 60;

// The times the asked concept's word was spoken, from the first question's speech on.
std::vector<double> wordTimes(const QuizRun& run, const std::string& speech) {
  std::vector<double> times;
  for (const auto& p : run.sounds())
    if (p.clip == speech) times.push_back(p.t);
  return times;
}

struct Asked {
  QuizRun run;
  std::string speech;
  double spokenAt = 0;
  explicit Asked(Start start) : run(std::move(start)) {
    EXPECT_TRUE(run.untilAsking());
    speech = "Sounds/tr_" + run.round().expectedPictureName();
    spokenAt = run.time();
  }
};

TEST(WordAgain, AnUnansweredWordIsSaidAgainAtSixAndTwelveSecondsAndNoMore) {
  Asked asked({.catalogue = catalogueOf(category(3, 3))});
  asked.run.runFor(30);
  auto times = wordTimes(asked.run, asked.speech);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[1] - times[0], 6, kFrame + 1e-6);
  EXPECT_NEAR(times[2] - times[0], 12, kFrame + 1e-6);
  EXPECT_NEAR(times[0], asked.spokenAt, kFrame + 1e-6);
}

TEST(WordAgain, APopEndsTheRepeats) {
  // Whichever bubble is popped: a wrong one's right answer would otherwise be said once more (as
  // quiz_right_answer_test has it).
  for (double popAfter : {3.0, 7.0}) {
    Asked asked({.catalogue = catalogueOf(category(3, 3)), .prepareData = rightAnswerShown(false)});
    asked.run.runFor(popAfter);
    asked.run.tapBubble(*asked.run.answerBubbles().front());
    std::size_t heard = wordTimes(asked.run, asked.speech).size();
    EXPECT_EQ(heard, popAfter < 6 ? 1u : 2u);
    // The next question's own word comes after the feedback; the popped question's is not said again.
    asked.run.runFor(3);
    EXPECT_EQ(wordTimes(asked.run, asked.speech).size(), heard) << "popped after " << popAfter << " s";
  }
}

TEST(WordAgain, TheReplayButtonStartsTheSixSecondsAnew) {
  Asked asked({.catalogue = catalogueOf(category(3, 3))});
  asked.run.runFor(3);
  asked.run.tap(*asked.run.scene().findByName("PlaySoundButton"));
  asked.run.runFor(11);
  auto times = wordTimes(asked.run, asked.speech);
  ASSERT_EQ(times.size(), 3u) << "the speech, the replay and one repeat so far";
  EXPECT_NEAR(times[2] - times[1], 6, kFrame + 1e-6);
  asked.run.runFor(12);
  times = wordTimes(asked.run, asked.speech);
  ASSERT_EQ(times.size(), 4u) << "the replay counts as no repeat: two follow it";
  EXPECT_NEAR(times[3] - times[2], 6, kFrame + 1e-6);
}

TEST(WordAgain, ADialogInFrontOfTheGameHoldsTheRepeatsUntilItGoes) {
  Asked asked({.catalogue = catalogueOf(category(3, 3))});
  asked.run.runFor(3);
  asked.run.back();
  asked.run.runFor(20);
  EXPECT_EQ(wordTimes(asked.run, asked.speech).size(), 1u) << "not while the exit dialog asks";
  asked.run.named("Canvas/ExitDialog").get<shared::ExitDialog>()->close();
  double closedAt = asked.run.time();
  asked.run.runFor(7);
  auto times = wordTimes(asked.run, asked.speech);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_NEAR(times[1] - closedAt, 6, kFrame + 1e-6) << "six seconds after the dialog went";

  asked.run.round().openPriceDialog();
  asked.run.runFor(20);
  EXPECT_EQ(wordTimes(asked.run, asked.speech).size(), 2u) << "not while the price dialog is open";
}

TEST(WordAgain, TheSwitchIsReadAtEachRepeat) {
  Start off{.catalogue = catalogueOf(category(3, 3))};
  off.prepareData = [](const fs::path& data) {
    engine::Settings settings(data / "settings.txt");
    content::setWordAgain(settings, false);
  };
  Asked stored(off);
  stored.run.runFor(20);
  EXPECT_EQ(wordTimes(stored.run, stored.speech).size(), 1u) << "stored off before the start";

  Asked changed({.catalogue = catalogueOf(category(3, 3))});
  changed.run.runFor(7);
  content::setWordAgain(changed.run.runtime().settings(), false);
  changed.run.runFor(13);
  EXPECT_EQ(wordTimes(changed.run, changed.speech).size(), 2u) << "turned off after the first repeat";
}

}  // namespace
}  // namespace quiztest
