// The bubble template on the game screen: entry triggers, the expiry of decoration bubbles, how a freed
// token moves by its category, the token's straightening and the preset bubble's burst-open and turn.
#include "quiz_run.h"

#include "engine/animator.h"
#include "engine/button.h"
#include "engine/physics.h"
#include "quiz/bubble_script.h"
#include "quiz/physics_helpers.h"

namespace quiztest {
namespace {

engine::Object& newBubble(QuizRun& run) {
  engine::Runtime& rt = run.runtime();
  return rt.instantiate(rt.resources().layout("Prefabs/BubblePrefab"), run.canvas());
}

quiz::bubbleScript& bodyOf(engine::Object& bubble) { return *bubble.child(0)->get<quiz::bubbleScript>(); }

TEST(Bubble, EntryTriggersFollowTheKindAndTheAvatar) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  struct Case {
    int kind, avatar;
    std::string clip;
  };
  for (const Case& c : {Case{0, 1, "start0_boy"}, Case{0, 0, "start0"}, Case{3, 1, "start3_boy"}, Case{10, 1, "start10"}}) {
    state::MainScript::avatarNumber = c.avatar;
    engine::Object& bubble = newBubble(run);
    bodyOf(bubble).startAnimationFromOut({c.kind, 0.01, 1});
    EXPECT_EQ(bubble.get<engine::Animator>()->currentClip(), c.clip);
  }
  EXPECT_THROW(bodyOf(newBubble(run)).startAnimationFromOut({"0", 0.01, 1}), std::invalid_argument);
}

TEST(Bubble, DecorationBubblesBurstOnTheirOwnWithinTheirLifetime) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  std::vector<engine::ObjectRef> bubbles;
  double created = run.time();
  for (int i = 0; i < 12; ++i) {
    engine::Object& bubble = newBubble(run);
    bodyOf(bubble).startAnimationFromOut({1 + i % 4, 0.01, 1});
    bubbles.emplace_back(&bubble);
  }
  std::vector<double> gone(bubbles.size(), -1);
  while (run.time() < created + 11) {
    run.frames(1);
    for (std::size_t i = 0; i < bubbles.size(); ++i)
      if (gone[i] < 0 && !bubbles[i]) gone[i] = run.time() - created;
  }
  for (double t : gone) {
    EXPECT_GE(t, 1.51 + 0.25);
    EXPECT_LE(t, 10.01 + 0.25 + 2.0 / 60);
  }
}

struct GravityCase {
  std::string animationType;
  float gravityScale;
};

TEST(Bubble, AFreedTokenHangsRisesOrFallsByItsCategory) {
  for (const GravityCase& c : {GravityCase{"stay", 0}, GravityCase{"up", -0.8f}, GravityCase{"down", 1}, GravityCase{"", 1}}) {
    QuizRun run({.catalogue = catalogueOf(category(3, 3, c.animationType))});
    ASSERT_TRUE(run.untilAsking());
    run.tapBubble(*run.answerBubbles().front());
    engine::Object* token = nullptr;
    ASSERT_TRUE(run.runUntil([&] { return (token = run.scene().findByTag("silinmeyecek")) != nullptr; }, 1));
    auto* body = token->get<engine::RigidBody>();
    EXPECT_FLOAT_EQ(body->gravityScale, c.gravityScale) << "\"" << c.animationType << "\"";
    EXPECT_TRUE(body->freezeRotation);
    EXPECT_EQ(token->parent(), &run.canvas());
  }
}

TEST(Bubble, OffTheGameScreenAFreedTokenAlwaysFalls) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3, "stay"))});
  ASSERT_TRUE(run.untilAsking());
  state::MainScript::isOpen = false;
  run.tapBubble(*run.answerBubbles().front());
  engine::Object* token = nullptr;
  ASSERT_TRUE(run.runUntil([&] { return (token = run.scene().findByTag("silinmeyecek")) != nullptr; }, 1));
  EXPECT_FLOAT_EQ(token->get<engine::RigidBody>()->gravityScale, 1);
}

TEST(Bubble, AMovedBodyThatIsGoneBeforeTheDriftLeavesTheDriftToTheBubblesOwnBody) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  engine::Object& bubble = newBubble(run);
  engine::Object& elsewhere = newBubble(run);
  bodyOf(bubble).objectMain = engine::ObjectRef(elsewhere.child(0));
  bodyOf(bubble).startAnimationFromOut({10, 0.01, 1});
  elsewhere.destroy();
  run.runFor(0.1);
  // A choice bubble drifts upwards by 3 with range 1.
  EXPECT_FLOAT_EQ(bubble.child(0)->get<engine::ConstantForce>()->force.y, 3);
}

TEST(Token, ATiltedPictureRestsTwoSecondsThenTurnsBackTwoDegreesATick) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  engine::Object& bubble = newBubble(run);
  engine::Object& picture = *bubble.child(0)->child(0);
  picture.setLocalRotation({0, 0, 100});
  auto& token = *picture.get<quiz::kavramScript>();
  ASSERT_TRUE(run.runUntil([&] { return token.waitforLook; }, 3));
  EXPECT_FLOAT_EQ(picture.localRotation().z, 100) << "nothing turns for the first two seconds";
  std::vector<float> angles;
  long long ticks = run.runtime().clock().fixedTicksDone();
  while (angles.size() < 6) {
    run.frames(1);
    if (run.runtime().clock().fixedTicksDone() != ticks) {
      ticks = run.runtime().clock().fixedTicksDone();
      angles.push_back(picture.localRotation().z);
    }
  }
  EXPECT_EQ(angles, (std::vector<float>{98, 96, 94, 92, 90, 89}));
  ASSERT_TRUE(run.runUntil([&] { return picture.localRotation().z == 0; }, 5));
  EXPECT_FALSE(token.waitforLook) << "upright, it rests again";
}

TEST(Token, HeldUprightItNeverTilts) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  engine::Object& picture = *newBubble(run).child(0)->child(0);
  picture.get<quiz::kavramScript>()->resettoZeroPosition = true;
  run.frames(2);
  picture.setLocalRotation({0, 0, 40});
  run.runFor(0.05);
  EXPECT_EQ(picture.localRotation().z, 0);
}

TEST(PresetBubble, BurstsOpenStraightensAndThenTurns) {
  QuizRun run({.catalogue = catalogueOf(category(3, 3))});
  engine::Object& bubble = newBubble(run);
  quiz::bubbleScript& script = bodyOf(bubble);
  engine::Object& body = *bubble.child(0);
  engine::Button& button = *body.child(2)->get<engine::Button>();
  button.interactable = false;
  run.frames(1);
  script.start(script.burn_child());
  EXPECT_TRUE(script.collisionDetect);
  EXPECT_EQ(body.get<engine::Animator>()->currentClip(), "burn");
  auto& animator = *body.get<engine::Animator>();
  ASSERT_TRUE(run.runUntil([&] { return animator.currentClip() == "turn_around"; }, 10));
  EXPECT_EQ(body.localRotation().z, 0) << "the turn starts once the body stands exactly upright";
  EXPECT_EQ(body.child(3)->localRotation().z, 0);
  EXPECT_FALSE(button.interactable);
  ASSERT_TRUE(run.runUntil([&] { return animator.currentClip() == "turn_continuous"; }, 2));
  EXPECT_TRUE(button.interactable);
}

}  // namespace
}  // namespace quiztest
