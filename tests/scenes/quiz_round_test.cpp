// Rounds on the real game screen: when bubbles come and the concept is spoken, which taps count, the sweep,
// the judging of the freed token, the score, the replay guard and what a perfect round stores.
#include "quiz_run.h"

#include "content/rewards.h"
#include "engine/io/settings.h"
#include "engine/media/image.h"
#include "engine/physics/physics.h"
#include "market/reward_wheel.h"
#include "quiz/result_dialog.h"

#include <gmock/gmock.h>

#include <set>

namespace quiztest {
namespace {

using ::testing::ElementsAre;

// In these cases the speech step is 5 * max(bubbleCount, 4) + 1: 3 and 4 bubbles both give 21, 5
// gives 26 and 9 gives 46.
struct SpawnCase {
  int bubbleCount;
  int speechStep;
};

void PrintTo(const SpawnCase& c, std::ostream* os) { *os << c.bubbleCount << " answer bubbles"; }

class SpeechStep : public ::testing::TestWithParam<SpawnCase> {};

// Answer bubble j comes at step 5j and shows slate entry j; the concept is spoken at the speech step.
TEST_P(SpeechStep, AnswerBubblesComeEveryFifthStepAndTheSpeechAtItsStep) {
  const SpawnCase c = GetParam();
  QuizRun run({.catalogue = catalogueOf(category(c.bubbleCount, 10))});
  std::vector<int> answerSteps;
  std::vector<std::string> shown;
  double questionStart = run.time();
  std::size_t seen = 0;
  ASSERT_TRUE(run.runUntil([&] {
    auto bubbles = run.answerBubbles();
    // A grown count means a new bubble, and the newest is last in the list. Its step has to be
    // read now, because the spawner moves on.
    if (bubbles.size() > seen) {
      seen = bubbles.size();
      answerSteps.push_back(run.round().spawnStep());
      shown.push_back(QuizRun::pictureOf(*bubbles.back()));
    }
    return run.round().asking();
  }));
  EXPECT_EQ(run.round().spawnStep(), c.speechStep);
  std::vector<int> expectedSteps;
  std::vector<std::string> expectedPictures;
  for (int j = 0; j < c.bubbleCount; ++j) {
    expectedSteps.push_back(5 * j);
    // Slate entries count from 1 while the list of names counts from 0, hence the subtraction.
    expectedPictures.push_back(
        shippedBases()[static_cast<std::size_t>(run.round().answerSlate()[static_cast<std::size_t>(j)] - 1)]);
  }
  EXPECT_EQ(answerSteps, expectedSteps);
  EXPECT_EQ(shown, expectedPictures);
  // Every step that made a bubble waited 0.1111 s (a frame of rounding each); steps without one took none.
  int waits = c.speechStep - (std::max(c.bubbleCount, 4) - c.bubbleCount);
  // With 3 bubbles, 21 steps less the one empty slot make 20 waits, about 2.22 s with 0.33 s of
  // tolerance; with 5 bubbles nothing is subtracted and 26 waits make about 2.89 s.
  EXPECT_NEAR(run.time() - questionStart, waits * 0.1111, waits * (1.0 / 60));
  auto played = run.clips();
  ASSERT_FALSE(played.empty());
  // Asking begins with the speech, so the concept's word must be the latest clip at this moment.
  EXPECT_EQ(played.back(), "Sounds/tr_" + run.round().expectedPictureName());
}

INSTANTIATE_TEST_SUITE_P(BubbleCounts, SpeechStep,
                         ::testing::Values(SpawnCase{3, 21}, SpawnCase{4, 21}, SpawnCase{5, 26}, SpawnCase{9, 46}));

// The round's first question and its slate, once it is asked.
std::pair<std::string, std::vector<int>> firstQuestion(Start start) {
  // A new game is run for each call, so no question order carries over from one call to the next;
  // the results are copied out before the run is destroyed.
  QuizRun run(std::move(start));
  EXPECT_TRUE(run.runUntil([&] { return run.round().asking(); }));
  return {run.round().expectedPictureName(), run.round().answerSlate()};
}

TEST(QuizRound, AFixedSeedFixesTheQuestionOrderWhateverTheClockSays) {
  // Sets drop duplicates, so a size of 1 means that all five clock seconds gave the same question
  // and slate. A seed of 0 stands for no seed.
  std::set<std::pair<std::string, std::vector<int>>> withSeed, withClockOnly;
  for (int second : {3, 17, 29, 41, 58}) {
    withSeed.insert(firstQuestion({.clockSecond = second, .seed = 5}));
    withClockOnly.insert(firstQuestion({.clockSecond = second, .seed = 0}));
  }
  EXPECT_EQ(withSeed.size(), 1u) << "one given number, one order, whatever the clock";
  EXPECT_GT(withClockOnly.size(), 1u) << "without a seed the clock's second decides it, as on a device";
}

TEST(QuizRound, TapsBeforeTheSpeechAndAfterAPopDoNothing) {
  QuizRun run({.catalogue = catalogueOf(category(3, 5))});
  // Two of the three answer bubbles are up from step 5 on, well before the speech at step 21, so
  // this tap falls in the time when taps don't count.
  ASSERT_TRUE(run.runUntil([&] { return run.answerBubbles().size() == 2; }));
  shared::Bubble* early = run.answerBubbles().front();
  run.tapBubble(*early);
  EXPECT_FALSE(early->popped());
  int step = run.round().spawnStep();
  // Ten frames are about 0.167 s, more than one wait of 0.1111 s, so the step must have advanced
  // unless the early tap stopped the spawning.
  run.frames(10);
  EXPECT_GT(run.round().spawnStep(), step) << "the bubbles keep coming";

  ASSERT_TRUE(run.untilAsking());
  // Sounds are counted from this mark on, which keeps those of the spawning phase out of the sum
  // below.
  std::size_t mark = run.traceMark();
  shared::Bubble* right = run.answerShowing(run.round().expectedPictureName());
  shared::Bubble* other = run.answerShowing(run.round().expectedPictureName(), false);
  ASSERT_TRUE(right && other);
  run.tapBubble(*right);
  EXPECT_TRUE(right->popped());
  run.tapBubble(*other);
  EXPECT_FALSE(other->popped());
  run.runFor(3.5);
  // The two counts are added so that a second judgement would show up whichever way it went.
  EXPECT_EQ(run.played("Sounds/true", mark) + run.played("Sounds/false", mark), 1);
  EXPECT_EQ(run.round().rightAnswers(), 1);
}

TEST(QuizRound, APopBurstsEveryOtherBubbleButNotThePoppedOne) {
  // Whichever bubble is popped: without the right answer shown after a wrong one (quiz_right_answer_test).
  QuizRun run({.catalogue = catalogueOf(category(5, 6)), .prepareData = rightAnswerShown(false)});
  ASSERT_TRUE(run.untilAsking());
  shared::Bubble* popped = run.answerBubbles()[2];
  // The references turn false once their object is destroyed, which lets the test ask about
  // bubbles that are gone; plain pointers would dangle.
  engine::ObjectRef poppedRef(&popped->object());
  std::vector<engine::ObjectRef> others;
  for (engine::Object* bubble : run.bubbles())
    if (bubble != &popped->object()) others.emplace_back(bubble);
  // The four other answer bubbles and the decoration bubbles sent up so far.
  ASSERT_GE(others.size(), 8u);
  run.tapBubble(*popped);
  // The two waits bracket the order of events: by 0.28 s the other bubbles are gone while the
  // popped one still exists, and by 0.38 s it is gone too.
  run.runFor(0.28);
  for (const auto& other : others) EXPECT_FALSE(other) << "a bubble outlived the sweep";
  ASSERT_TRUE(poppedRef);
  EXPECT_TRUE(poppedRef->get<shared::Bubble>()->popped());
  run.runFor(0.1);
  EXPECT_FALSE(poppedRef);
  // Popping stops the spawning.
  EXPECT_EQ(run.round().spawnStep(), quiz::BubbleSpawner::kSteps);
  EXPECT_TRUE(run.bubbles().empty());
}

TEST(QuizRound, TheTokenIsHandedOverOnceAndJudgedByItsPicture) {
  QuizRun run({.catalogue = catalogueOf(category(3, 4))});
  ASSERT_TRUE(run.untilAsking());
  std::string expected = run.round().expectedPictureName();
  // A wrong bubble is tapped on purpose, so the token carries a picture other than the expected
  // one and must be judged wrong.
  run.tapBubble(*run.answerShowing(expected, false));
  engine::Object* token = nullptr;
  ASSERT_TRUE(run.runUntil([&] { return (token = run.freedToken()) != nullptr; }, 1));
  engine::ObjectRef tokenRef(token);
  // A token just freed is not yet handed over; the handover and the mark follow within the next
  // three frames.
  EXPECT_FALSE(token->get<shared::ConceptToken>()->handedOver());
  run.frames(3);
  EXPECT_TRUE(tokenRef->get<shared::ConceptToken>()->handedOver());
  EXPECT_TRUE(run.named("Canvas/ConceptWord/WrongMark").activeSelf());
  EXPECT_FALSE(run.named("Canvas/ConceptWord/RightMark").activeSelf());
  // Together with the three frames above, this reaches about 2.95 s after the token was freed and
  // the next wait about 3.15 s, so the end of the feedback must fall between them.
  run.runFor(2.9);
  EXPECT_TRUE(tokenRef) << "the token lives through the feedback";
  run.runFor(0.2);
  EXPECT_FALSE(tokenRef);
  EXPECT_FALSE(run.named("Canvas/ConceptWord/WrongMark").activeSelf());
  EXPECT_EQ(run.played("Sounds/false"), 1);
  EXPECT_EQ(run.played("Sounds/true"), 0);
  EXPECT_EQ(run.round().rightAnswers(), 0);
  EXPECT_EQ(run.text("scoreText"), "0/4");
}

// A picture that only the media cache has is named after its file, so its right answer counts.
TEST(QuizRound, ARightAnswerWithACachedPictureCounts) {
  Category c = category(3, 3);
  c.subCategories[0].imageFileName = "zebra_only_cached.png";
  Start start{.autoplay = "R", .catalogue = catalogueOf(c)};
  // The picture is put into the cache folder of the data directory, where the game looks for media
  // it has already fetched; no server is given, so it can't come from elsewhere.
  start.prepareData = [](const fs::path& data) {
    fs::create_directories(data / "media");
    fs::copy_file(fs::path(BUBBLEQUIZ_GENERATED_DIR) / "resources/Sprites/categoryImages/cat.png",
                  data / "media" / "zebra_only_cached.png");
  };
  QuizRun run(start);
  // The reward buttons lock at the last answer, which makes them a signal for the end of the
  // questions. The wait after it lets the last feedback finish.
  ASSERT_TRUE(run.runUntil([&] { return run.round().rewardButtonsLocked(); }, 30));
  run.runFor(3.2);
  EXPECT_EQ(run.round().rightAnswers(), 3);
  EXPECT_EQ(run.played("Sounds/true"), 3);
}

TEST(QuizRound, FloorBouncesAfterAPopSoundSofterEachTime) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  run.runFor(1);
  // The bubbles that are already moving must not make the bounce sound before a pop.
  EXPECT_EQ(run.played("Sounds/sekme"), 0);
  ASSERT_TRUE(run.untilAsking());
  run.tapBubble(*run.answerBubbles().front());
  engine::Object* token = nullptr;
  ASSERT_TRUE(run.runUntil([&] { return (token = run.freedToken()) != nullptr; }, 1));
  // Dropped from just above the floor, the token bounces often enough within its three seconds.
  engine::Object& floor = *run.scene().findByName("Floor");
  // The token is placed 160 above the floor's top edge, which is its centre plus half its height.
  // Clearing the velocity removes whatever motion the pop gave it, so the drop starts from rest.
  token->setCanvasPosition({0, floor.canvasPosition().y + floor.size().y / 2 + 160});
  token->get<engine::RigidBody>()->velocity = {0, 0};
  run.runFor(2.5);
  std::vector<double> volumes;
  for (const auto& p : run.sounds())
    if (p.clip == "Sounds/sekme") volumes.push_back(p.volume);
  ASSERT_GE(volumes.size(), 3u);
  // The volume of bounce n is 0.333 / n: 0.333, then 0.1665, then 0.111.
  EXPECT_NEAR(volumes[0], 0.333, 1e-4);
  EXPECT_NEAR(volumes[1], 0.1665, 1e-4);
  EXPECT_NEAR(volumes[2], 0.111, 1e-4);
}

TEST(QuizRound, TheConceptCanBeReplayedOnlyWhileAskedAndOncePerSecond) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  engine::Object* replay = run.scene().findByName("PlaySoundButton");
  ASSERT_TRUE(replay);
  // Half a second in, the bubbles are still coming, since the speech is more than two seconds
  // away.
  run.runFor(0.5);
  run.tap(*replay);
  std::string speech = "Sounds/tr_" + run.round().expectedPictureName();
  EXPECT_EQ(run.played(speech), 0) << "nothing is spoken while the bubbles come";
  ASSERT_TRUE(run.untilAsking());
  EXPECT_EQ(run.played(speech), 1);
  run.runFor(0.5);
  run.tap(*replay);
  EXPECT_EQ(run.played(speech), 1) << "within a second of the speech";
  // The two waits add up to 1.1 s since the speech, just past the one-second guard; the refused
  // tap in between must not have restarted it.
  run.runFor(0.6);
  run.tap(*replay);
  EXPECT_EQ(run.played(speech), 2);
  // The guard has to run out first, so that the refusal below can come from the pop alone.
  run.runFor(1.1);
  run.tapBubble(*run.answerBubbles().front());
  run.tap(*replay);
  EXPECT_EQ(run.played(speech), 2) << "after the pop";
}

TEST(QuizRound, ScoreLabelAndBarFollowTheRightAnswers) {
  // Each letter answers one question, so four R and two W over six concepts give 4/6 and a bar
  // filled to about 0.667.
  QuizRun run({.level = 2, .category = 1, .autoplay = "RRRRWW"});
  run.frames(1);
  EXPECT_EQ(run.text("scoreText"), "0/6");
  ASSERT_TRUE(run.runUntil([&] { return run.round().rightAnswers() == 4; }, 40));
  EXPECT_EQ(run.text("scoreText"), "4/6");
  EXPECT_NEAR(run.named("Canvas/ScoreBar/Fill").get<engine::Image>()->fillAmount, 4.0 / 6, 1e-6);
}

TEST(QuizRound, APerfectRoundStoresItsWheelSlotAndOneWrongAnswerStoresNothing) {
  // A single R answers the whole round right, while the second pattern misses just the sixth and
  // last question, the closest a round can come to perfect.
  for (const std::string pattern : {"R", "RRRRRW"}) {
    QuizRun run({.level = 2, .category = 1, .language = 0, .autoplay = pattern});
    ASSERT_TRUE(run.runUntil([&] { return run.round().rewardButtonsLocked(); }, 60)) << pattern;
    run.runFor(3.2);
    bool perfect = pattern == "R";
    // Level 2, category 1 is slot (2 - 1) * 3 + 1 = 4. The default of 0 lets the imperfect round
    // pass without the key being stored.
    EXPECT_EQ(run.runtime().settings().getInt("lang0pizzaPart4", 0), perfect ? 1 : 0) << pattern;
    EXPECT_EQ(run.childrenOf("Canvas/Dialogs", "ResultDialog").size(), 1u);
  }
}

TEST(QuizRound, APerfectRoundOfALaterLevelFillsTheSliceOfTheLevelFourBefore) {
  // Level 6, category 1 would be slot (6 - 1) * 3 + 1 = 16 without folding; going back four levels
  // of three slots gives 4.
  QuizRun run({.level = 6, .category = 1, .language = 0, .autoplay = "R", .catalogue = catalogueOf(category(1, 1), 8)});
  ASSERT_TRUE(run.runUntil([&] { return run.round().rewardButtonsLocked(); }, 10));
  run.runFor(3.2);
  const engine::Settings& settings = run.runtime().settings();
  EXPECT_EQ(settings.getInt("lang0pizzaPart4", 0), 1) << "level 2's slot of the second quiz";
  EXPECT_FALSE(settings.hasKey("lang0pizzaPart16")) << "no slot that no wheel shows";
  auto& wheel = *run.named("Canvas/PizzaWheel").get<market::RewardWheel>();
  // Every slice is checked, so colouring a wrong or an additional one fails as well. Slot 4 takes
  // the colour at index 1, the column of its category.
  for (int slot = 0; slot < content::kWheelSlots; ++slot)
    EXPECT_EQ(wheel.slices[static_cast<std::size_t>(slot)]->get<engine::Image>()->color,
              slot == 4 ? content::columnColours()[1] : content::unearnedColour())
        << "slot " << slot;
}

TEST(QuizRound, AfterTheLastAnswerThePriceButtonDoesNothing) {
  QuizRun run({.autoplay = "R", .catalogue = catalogueOf(category(1, 2))});
  // One right answer out of two leaves the round unfinished, so the dialog may still open.
  ASSERT_TRUE(run.runUntil([&] { return run.round().rightAnswers() == 1; }, 10));
  run.round().openPriceDialog();
  EXPECT_TRUE(run.round().priceDialogOpen()) << "while the round goes on it opens";
  auto opened = run.childrenOf("Canvas/Dialogs", "PriceDialog");
  ASSERT_EQ(opened.size(), 1u) << "among the dialogs, in front of all but the exit dialog";
  run.tap(*engine::objectAtPath(*opened.front(), "Panel/CloseButton"));
  run.frames(1);
  EXPECT_FALSE(run.round().priceDialogOpen());
  ASSERT_TRUE(run.runUntil([&] { return run.round().rewardButtonsLocked(); }, 10));
  // The controller is called directly, so the refusal has to come from its own check and not from
  // a button that takes no taps.
  run.round().openPriceDialog();
  EXPECT_FALSE(run.round().priceDialogOpen());
}

TEST(QuizRound, OneConceptMakesARoundOfOneQuestionEndingInItsResult) {
  QuizRun run({.autoplay = "R", .catalogue = catalogueOf(category(1, 1))});
  ASSERT_TRUE(run.runUntil([&] { return run.resultDialog() != nullptr; }, 10));
  EXPECT_EQ(run.round().conceptCount(), 1);
  EXPECT_EQ(run.played("Sounds/true"), 1);
  EXPECT_EQ(run.played("Sounds/tebrikler"), 1);
}

TEST(QuizRound, TheCategoryIsSpokenOnReplayNotWhenComingFromTheMenus) {
  QuizRun run({.autoplay = "R", .catalogue = catalogueOf(category(1, 1))});
  ASSERT_TRUE(run.runUntil([&] { return run.resultDialog() != nullptr; }, 10));
  EXPECT_EQ(run.played("Sounds/AnaKavramlar/tr_cat_animals"), 0);
  // The replay goes through the result dialog in the same run, so the count going from 0 to 1
  // belongs to the replayed round.
  run.resultDialog()->get<quiz::ResultDialog>()->replay();
  run.frames(3);
  EXPECT_EQ(run.played("Sounds/AnaKavramlar/tr_cat_animals"), 1);
}

TEST(QuizRound, TheAvatarChooserFollowsTheStoredContentVersion) {
  struct Case {
    std::optional<int> version;
    bool offered;
  };
  // In these cases an even version offers the chooser, while an odd or absent one does not. The
  // negative values matter because -3 % 2 is -1 in C++, so a comparison with 1 would miss that it
  // is odd.
  for (const Case& c : {Case{4, true}, Case{5, false}, Case{std::nullopt, false}, Case{-3, false}, Case{-4, true}}) {
    Start start{.catalogue = catalogueOf(category(3, 3))};
    start.prepareData = [&](const fs::path& data) {
      // The version is stored before the game starts, and an empty optional leaves the key out
      // altogether, which is a different case from a stored 0.
      if (c.version) engine::Settings(data / "settings.txt").setInt("JsonVersion", *c.version);
    };
    QuizRun run(start);
    run.frames(1);
    EXPECT_EQ(run.named("Canvas/AvatarChooser").activeSelf(), c.offered)
        << (c.version ? std::to_string(*c.version) : "none");
  }
}

}  // namespace
}  // namespace quiztest
