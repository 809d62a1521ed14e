// The bubble template on the game screen: entry triggers, the expiry of decoration bubbles, how a freed
// token moves by its group, the token's straightening and the preset bubble's burst-open and turn.
#include "quiz_run.h"

#include "engine/interface/animator.h"
#include "engine/interface/button.h"
#include "engine/physics/physics.h"

namespace quiztest {
namespace {

// Puts a fresh bubble from the template among the game screen's bubbles. The scene owns it, so the
// reference is good only until the bubble is destroyed; a test that outlasts it should keep an
// ObjectRef.
shared::Bubble& newBubble(QuizRun& run) {
  engine::Runtime& rt = run.runtime();
  return *rt.instantiate(rt.resources().layout("Prefabs/Bubble"), run.named("Canvas/Bubbles")).get<shared::Bubble>();
}

// The clip is "start" with the kind's number, plus "_boy" for the boy. Choice bubbles are the
// exception: they play plain "start10" even when the boy is chosen.
TEST(Bubble, EntryTriggersFollowTheKindAndTheAvatar) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  struct Case {
    shared::BubbleKind kind;
    content::Avatar avatar;
    std::string clip;
  };
  using shared::BubbleKind;
  for (const Case& c : {Case{BubbleKind::Answer, content::Avatar::Boy, "start0_boy"},
                        Case{BubbleKind::Answer, content::Avatar::Girl, "start0"},
                        Case{BubbleKind::Decoration3, content::Avatar::Boy, "start3_boy"},
                        Case{BubbleKind::Choice, content::Avatar::Boy, "start10"}}) {
    run.session().chooseAvatar(c.avatar);
    shared::Bubble& bubble = newBubble(run);
    bubble.setOff(c.kind, 0.01f, 1);
    EXPECT_EQ(bubble.object().get<engine::Animator>()->currentClip(), c.clip);
  }
}

TEST(Bubble, DecorationBubblesBurstOnTheirOwnWithinTheirLifetime) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  // An ObjectRef turns false once its object is destroyed, which is how the loop below notices a
  // burst bubble.
  std::vector<engine::ObjectRef> bubbles;
  double created = run.time();
  for (int i = 0; i < 12; ++i) {
    shared::Bubble& bubble = newBubble(run);
    // 1 + i % 4 runs through the four decoration kinds three times over the twelve bubbles.
    bubble.setOff(shared::decorationKind(1 + i % 4), 0.01f, 1);
    bubbles.emplace_back(&bubble.object());
  }
  std::vector<double> gone(bubbles.size(), -1);
  // Eleven seconds reach past the latest burst allowed below, about 10.29 s. A bubble still there
  // at the end keeps its -1 and fails the lower bound.
  while (run.time() < created + 11) {
    run.frames(1);
    for (std::size_t i = 0; i < bubbles.size(); ++i)
      if (gone[i] < 0 && !bubbles[i]) gone[i] = run.time() - created;
  }
  for (double t : gone) {
    // The 0.01 within both bounds is the wait given to setOff(). The upper bound allows two frames
    // more, because a burst is noticed only after the frame in which it happened.
    EXPECT_GE(t, 1.51 + 0.25);
    EXPECT_LE(t, 10.01 + 0.25 + 2.0 / 60);
  }
}

struct GravityCase {
  std::string animationType;
  float gravityScale;
};

// An empty animation type behaves like "down": the token falls with full gravity. "stay" takes
// gravity away and "up" turns it round at 0.8 of its strength.
TEST(Bubble, AFreedTokenHangsRisesOrFallsByItsCategory) {
  for (const GravityCase& c :
       {GravityCase{"stay", 0}, GravityCase{"up", -0.8f}, GravityCase{"down", 1}, GravityCase{"", 1}}) {
    QuizRun run({.catalogue = catalogueOf(category(3, 3, c.animationType))});
    ASSERT_TRUE(run.untilAsking());
    run.tapBubble(*run.answerBubbles().front());
    engine::Object* token = nullptr;
    // The predicate stores what it finds, so `token` is already set when the wait succeeds.
    ASSERT_TRUE(run.runUntil([&] { return (token = run.freedToken()) != nullptr; }, 1));
    auto* body = token->get<engine::RigidBody>();
    EXPECT_FLOAT_EQ(body->gravityScale, c.gravityScale) << "\"" << c.animationType << "\"";
    EXPECT_TRUE(body->freezeRotation);
    // The token has left its bubble for the canvas, so it no longer depends on the bubble.
    EXPECT_EQ(token->parent(), &run.canvas());
  }
}

TEST(Bubble, AGroupOutsideARoundLetsItsTokensFallOrHoldsThemWhereTheyAre) {
  for (bool stayPut : {false, true}) {
    // "stay" would give a gravity scale of 0 in a round, so the 1 expected below shows that the
    // bubble's own group decides.
    QuizRun run({.catalogue = catalogueOf(category(3, 3, "stay"))});
    auto group = std::make_shared<shared::BubbleGroup>();
    group->popsOpen = true;
    group->tokenParent = engine::ObjectRef(&run.canvas());
    group->tokensStayPut = stayPut;
    shared::Bubble& bubble = newBubble(run);
    bubble.join(group);
    bubble.setOff(shared::BubbleKind::Choice, 0.01f, 1);
    run.runFor(0.5);
    bubble.tap();
    EXPECT_FALSE(group->popsOpen) << "a pop closes its group";
    engine::Object* token = nullptr;
    ASSERT_TRUE(run.runUntil([&] { return (token = run.freedToken()) != nullptr; }, 1));
    auto* body = token->get<engine::RigidBody>();
    // A token that stays put is held by freezing its body, not by removing gravity, whose scale is
    // 1 in both cases.
    EXPECT_EQ(body->freezeAll, stayPut);
    EXPECT_FLOAT_EQ(body->gravityScale, 1) << "the round's category has no say here";
  }
}

TEST(Bubble, TheDriftGoesToTheBodyTheBubbleHasAfterItsEntrysWait) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  shared::Bubble& bubble = newBubble(run);
  shared::Bubble& elsewhere = newBubble(run);
  engine::ObjectRef own = bubble.body;
  // setOff() runs while the bubble points at another bubble's body, which is then swapped back and
  // destroyed before the wait is over. A body remembered at the call would be the wrong one, and
  // gone by the time the force is set.
  bubble.body = elsewhere.body;
  bubble.setOff(shared::BubbleKind::Choice, 0.01f, 1);
  bubble.body = own;
  elsewhere.object().destroy();
  run.runFor(0.1);
  // A choice bubble drifts upwards by 3 with range 1.
  EXPECT_FLOAT_EQ(own->get<engine::ConstantForce>()->force.y, 3);
}

TEST(Token, ATiltedPictureRestsTwoSecondsThenTurnsBackTwoDegreesATick) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  engine::Object& picture = *newBubble(run).picture.get();
  picture.setLocalRotation({0, 0, 100});
  auto& token = *picture.get<shared::ConceptToken>();
  ASSERT_TRUE(run.runUntil([&] { return token.straightening(); }, 3));
  EXPECT_FLOAT_EQ(picture.localRotation().z, 100) << "nothing turns for the first two seconds";
  std::vector<float> angles;
  long long ticks = run.runtime().clock().fixedTicksDone();
  while (angles.size() < 6) {
    run.frames(1);
    // A frame need not contain a fixed tick, so an angle is noted only when the tick count has
    // moved on.
    if (run.runtime().clock().fixedTicksDone() != ticks) {
      ticks = run.runtime().clock().fixedTicksDone();
      angles.push_back(picture.localRotation().z);
    }
  }
  // From 100 the picture turns by 2 down to 90; the next step is only 1, hence 89 at the end and
  // not 88.
  EXPECT_EQ(angles, (std::vector<float>{98, 96, 94, 92, 90, 89}));
  ASSERT_TRUE(run.runUntil([&] { return picture.localRotation().z == 0; }, 5));
  EXPECT_FALSE(token.straightening()) << "upright, it rests again";
}

TEST(Token, HeldUprightItNeverTilts) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  engine::Object& picture = *newBubble(run).picture.get();
  picture.get<shared::ConceptToken>()->keepUpright = true;
  run.frames(2);
  picture.setLocalRotation({0, 0, 40});
  // Far less than the two seconds a tilted picture otherwise rests, so the zero comes from
  // keepUpright and not from the usual straightening.
  run.runFor(0.05);
  EXPECT_EQ(picture.localRotation().z, 0);
}

TEST(PresetBubble, BurstsOpenStraightensAndThenTurns) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  shared::Bubble& bubble = newBubble(run);
  engine::Object& body = *bubble.body.get();
  engine::Button& button = *bubble.tapButton->get<engine::Button>();
  // Switched off by hand, so that the last check shows the bubble itself switching it on once the
  // continuous turn begins.
  button.interactable = false;
  run.frames(1);
  bubble.burstOpen();
  auto& animator = *body.get<engine::Animator>();
  EXPECT_EQ(animator.currentClip(), "burn");
  ASSERT_TRUE(run.runUntil([&] { return animator.currentClip() == "turn_around"; }, 10));
  EXPECT_EQ(body.localRotation().z, 0) << "the turn starts once the body stands exactly upright";
  EXPECT_FALSE(button.interactable);
  ASSERT_TRUE(run.runUntil([&] { return animator.currentClip() == "turn_continuous"; }, 2));
  EXPECT_TRUE(button.interactable);
}

}  // namespace
}  // namespace quiztest
