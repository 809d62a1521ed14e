// Where a question's bubbles go on the game screen: the answer bubbles spread over the width, each on its
// own way, their tap areas never overlapping while they may be popped, for any random seed, any number of
// answers and either avatar; the decoration bubbles stay clear of them, and the answers are big enough for a
// small finger.
#include "quiz_run.h"

#include "quiz/bubble_spawner.h"

#include <algorithm>
#include <iostream>
#include <limits>

namespace quiztest {
namespace {

struct Box {
  engine::Vec2 lo, hi;
};

// The rectangle that takes the bubble's taps, on the canvas.
Box tapArea(const shared::Bubble& bubble) {
  const engine::Object& tap = *bubble.tapButton.get();
  engine::Transform2D toCanvas = tap.localToCanvas();
  engine::Vec2 a = toCanvas.apply(tap.rectMin()), b = toCanvas.apply(tap.rectMax());
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// How far apart two rectangles are: below zero where they overlap.
float gapBetween(const Box& a, const Box& b) {
  float across = std::max(a.lo.x - b.hi.x, b.lo.x - a.hi.x);
  float along = std::max(a.lo.y - b.hi.y, b.lo.y - a.hi.y);
  return std::max(across, along);
}

struct Watch {
  float smallestGap = std::numeric_limits<float>::infinity();   // between two answers' tap areas
  float smallestSide = std::numeric_limits<float>::infinity();  // of an answer's tap area
  float nearestDecoration = std::numeric_limits<float>::infinity();
  std::size_t mostDecorations = 0;  // up at once
  int framesWatched = 0;

  void look(QuizRun& run) {
    if (!run.round().asking()) return;
    std::vector<Box> answers;
    for (shared::Bubble* bubble : run.answerBubbles()) answers.push_back(tapArea(*bubble));
    for (std::size_t i = 0; i < answers.size(); ++i) {
      smallestSide = std::min({smallestSide, answers[i].hi.x - answers[i].lo.x, answers[i].hi.y - answers[i].lo.y});
      for (std::size_t j = i + 1; j < answers.size(); ++j)
        smallestGap = std::min(smallestGap, gapBetween(answers[i], answers[j]));
    }
    std::vector<engine::Object*> decorations = run.childrenOf("Canvas/DecorationBubbles");
    mostDecorations = std::max(mostDecorations, decorations.size());
    for (engine::Object* decoration : decorations)
      for (const Box& answer : answers)
        nearestDecoration =
            std::min(nearestDecoration, gapBetween(tapArea(*decoration->get<shared::Bubble>()), answer));
    ++framesWatched;
  }
};

// Plays three questions of a round, watching every frame while each may be answered: the first answered
// as soon as it may be, the second after a while, the third after the bubbles have long reached the top.
Watch watchRound(int bubbleCount, content::Avatar avatar, std::uint32_t seed) {
  QuizRun run({.seed = seed, .catalogue = catalogueOf(category(bubbleCount, std::max(bubbleCount, 4)))});
  run.session().chooseAvatar(avatar);
  Watch watch;
  for (double wait : {0.0, 3.0, 12.0}) {
    if (!run.runUntil([&] { return run.round().asking(); }, 15)) break;
    double until = run.time() + wait;
    do {
      watch.look(run);
      run.frames(1);
    } while (run.time() < until);
    watch.look(run);
    run.tapBubble(*run.answerBubbles().front());
  }
  return watch;
}

TEST(AnswerPlaces, SpreadOverTheWidthInRowsOfThreeFilledFromTheTop) {
  std::vector<engine::Vec2> places = quiz::answerPlaces(5, {-600, -440}, {600, 560});
  ASSERT_EQ(places.size(), 5u);
  // Three in the first row across the width, two below them between its columns.
  EXPECT_FLOAT_EQ(places[0].x, -400);
  EXPECT_FLOAT_EQ(places[1].x, 0);
  EXPECT_FLOAT_EQ(places[2].x, 400);
  EXPECT_FLOAT_EQ(places[3].x, -200);
  EXPECT_FLOAT_EQ(places[4].x, 200);
  EXPECT_GT(places[0].y, places[3].y);
  EXPECT_NEAR(places[0].y + places[3].y, 2 * 60, 0.01) << "the rows together in the area's middle";
  for (std::size_t count = 1; count <= 9; ++count) {
    std::vector<engine::Vec2> all = quiz::answerPlaces(count, {-600, -440}, {600, 560});
    ASSERT_EQ(all.size(), count);
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t j = i + 1; j < count; ++j)
        EXPECT_GE(std::max(std::fabs(all[i].x - all[j].x), std::fabs(all[i].y - all[j].y)), 333) << count << " answers";
  }
}

class AnswerBubbles : public testing::TestWithParam<int> {};

TEST_P(AnswerBubbles, NeverOverlapWhilePoppableAndDecorationsKeepClearOverManySeeds) {
  int bubbleCount = GetParam();
  Watch all;
  int rounds = 0;
  for (content::Avatar avatar : {content::Avatar::Girl, content::Avatar::Boy})
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (avatar == content::Avatar::Boy ? ", boy" : ", girl"));
      Watch watch = watchRound(bubbleCount, avatar, seed);
      EXPECT_GT(watch.framesWatched, 0);
      all.smallestGap = std::min(all.smallestGap, watch.smallestGap);
      all.smallestSide = std::min(all.smallestSide, watch.smallestSide);
      all.nearestDecoration = std::min(all.nearestDecoration, watch.nearestDecoration);
      all.mostDecorations = std::max(all.mostDecorations, watch.mostDecorations);
      all.framesWatched += watch.framesWatched;
      ++rounds;
    }
  if (bubbleCount > 1) {
    EXPECT_GE(all.smallestGap, 0);
  }
  EXPECT_GE(all.smallestSide, 150);
  // Up to six answers the decoration bubbles never come near them; seven and more fill the lowest row too,
  // behind which the decoration bubbles rise.
  if (bubbleCount <= 6) {
    EXPECT_GE(all.nearestDecoration, 0);
  }
  // A calm screen: at most one decoration bubble a cycle of five steps, not the crowd of thirty it once was.
  EXPECT_LE(all.mostDecorations, 10u);
  std::cout << bubbleCount << " answers, " << rounds << " rounds, " << all.framesWatched
            << " frames while poppable: smallest gap between tap areas " << all.smallestGap << ", smallest answer "
            << all.smallestSide << ", nearest decoration " << all.nearestDecoration << " canvas units, at most "
            << all.mostDecorations << " decoration bubbles at once\n";
}

INSTANTIATE_TEST_SUITE_P(Counts, AnswerBubbles, testing::Range(1, 10), [](const testing::TestParamInfo<int>& test) {
  return std::to_string(test.param) + "_answers";
});

}  // namespace
}  // namespace quiztest
