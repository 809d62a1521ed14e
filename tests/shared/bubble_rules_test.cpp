// The bubbles' and the token's small rules: entry triggers, pop volume and the straightening steps.
#include "shared/bubble.h"
#include "shared/concept_token.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace shared {
namespace {

// The angles a straightening passes through from `z` until upright; within a degree of 0 it snaps.
template <class Step>
std::vector<float> straighten(float z, Step step) {
  std::vector<float> angles;
  while (z != 0 && angles.size() < 2000) {
    float next = step(z);
    z = std::fabs(next) < 1 ? 0 : screenAngle(next);
    angles.push_back(z);
  }
  return angles;
}

TEST(EntryTrigger, BoyAvatarTakesTheBoyPathsExceptForChoiceBubbles) {
  EXPECT_EQ(entryTrigger(BubbleKind::Answer, content::Avatar::Boy), "start0_boy");
  EXPECT_EQ(entryTrigger(BubbleKind::Decoration3, content::Avatar::Boy), "start3_boy");
  EXPECT_EQ(entryTrigger(BubbleKind::Decoration3, content::Avatar::Girl), "start3");
  EXPECT_EQ(entryTrigger(BubbleKind::Choice, content::Avatar::Boy), "start10");
}

TEST(BubbleKind, DecorationPathsAreTheFourKindsBetweenAnswerAndChoice) {
  EXPECT_EQ(decorationKind(1), BubbleKind::Decoration1);
  EXPECT_EQ(decorationKind(4), BubbleKind::Decoration4);
  EXPECT_EQ(decorationKind(0), BubbleKind::Decoration1) << "held within the four paths";
  EXPECT_EQ(decorationKind(7), BubbleKind::Decoration4);
  for (int path = 1; path <= 4; ++path) EXPECT_TRUE(isDecoration(decorationKind(path)));
  EXPECT_FALSE(isDecoration(BubbleKind::Answer));
  EXPECT_FALSE(isDecoration(BubbleKind::Choice));
}

TEST(PopVolume, IsTheHeightOver330CappedAt07) {
  EXPECT_FLOAT_EQ(popVolume(165), 0.5f);
  EXPECT_FLOAT_EQ(popVolume(231), 0.7f);
  EXPECT_FLOAT_EQ(popVolume(400), 0.7f);
}

TEST(BodyStraightening, TurnsBackInShrinkingStepsAndSnapsUpright) {
  std::vector<float> angles = straighten(170, straightenedBodyAngle);
  EXPECT_EQ(angles.back(), 0);
  EXPECT_NEAR(angles[0], 168.5f, 1e-4);
  EXPECT_NEAR(angles[13], 149, 1e-3);  // 1.5 a tick while the tilt is above 150
  EXPECT_NEAR(angles[14], 148, 1e-3);
  // Tilted the other way it turns up towards 360.
  EXPECT_NEAR(straightenedBodyAngle(350), 350.25f, 1e-4);
  EXPECT_EQ(straightenedBodyAngle(0.9f), 0);
  EXPECT_NEAR(straightenedBodyAngle(359.2f), 359.45f, 1e-3);
}

TEST(PictureStraightening, From100Degrees) {
  std::vector<float> angles = straighten(100, straightenedPictureAngle);
  ASSERT_FALSE(angles.empty());
  EXPECT_NEAR(angles[0], 98, 1e-4);
  EXPECT_NEAR(angles[4], 90, 1e-3);         // 2 degrees a tick down to 90
  EXPECT_NEAR(angles[49], 45, 1e-3);        // then 1 down to 45
  EXPECT_NEAR(angles[50], 44.5, 1e-3);      // then 0.5
  EXPECT_EQ(angles.size(), 50u + 88u + 1);  // 44.5 ... 1.0 in halves, then the snap
  EXPECT_EQ(angles.back(), 0);
  EXPECT_NEAR(straightenedPictureAngle(200), 203.5f, 1e-4);
}

}  // namespace
}  // namespace shared
