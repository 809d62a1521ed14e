// Physics: bodies under gravity and forces, bounces with contact hooks on both sides, constraints, bodies
// that follow their own motion rather than their parents', teleports, and colliders that come and go.
#include "engine/physics/physics.h"
#include "engine/scene/layout.h"
#include "engine/scene/runtime.h"
#include "test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using enginetest::TestWorld;

// Writes down whom its object touched.
class ContactRecorder : public engine::Behaviour {
 public:
  std::vector<std::string> touched;
  void onContact(engine::Object& other) override { touched.push_back(other.name()); }
};

// A ball of 100 x 100 units at (x, y) with the given rigid body and constant force members.
std::string ball(const std::string& name, float x, float y, const std::string& body,
                 const std::string& force = "[0, 0]") {
  return R"({ "name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
         R"(], "rect": { "size": [100, 100] }, "components": [ { "type": "RigidBody")" + body +
         R"( }, { "type": "ConstantForce", "force": )" + force +
         R"( }, { "type": "BoxCollider" }, { "type": "ContactRecorder" } ] })";
}

// A floor 1200 units wide whose top is at y = -800.
std::string floor(const std::string& collider = "") {
  return R"({ "name": "floor", "position": [0, -825], "rect": { "size": [1200, 50] },
              "components": [ { "type": "BoxCollider")" +
         collider + R"( }, { "type": "ContactRecorder" } ] })";
}

std::string sceneOf(const std::vector<std::string>& children) {
  std::string list;
  for (const auto& child : children) list += (list.empty() ? "" : ", ") + child;
  return R"({ "name": "canvas", "rect": { "size": [1200, 1920] }, "children": [ )" + list + " ] }";
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::componentTypes().add<ContactRecorder>("ContactRecorder"); }

  // A world whose scene 0 is `scene`, with the physics system running.
  std::unique_ptr<TestWorld> worldWith(const std::string& scene) {
    auto world = std::make_unique<TestWorld>(enginetest::Layouts{{"physics", scene}});
    world->runtime().addSystem(std::make_unique<engine::PhysicsSystem>());
    return world;
  }

  static engine::Object& named(TestWorld& world, const std::string& name) {
    engine::Object* found = world.scene().findByName(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  static engine::Vec2 at(TestWorld& world, const std::string& name) { return named(world, name).canvasPosition(); }
};

// Fifty fixed steps of 0.02 s with the explicit integrator: y = a * dt^2 * n (n + 1) / 2.
float travelAfterOneSecond(float acceleration) { return acceleration * 0.02f * 0.02f * 50 * 51 / 2; }

TEST_F(PhysicsTest, BodiesFallStayOrRiseWithTheirGravityScaleAndForces) {
  struct Case {
    const char* what;
    std::string body;
    std::string force;
    float expectedY;
  };
  const float g = 981;  // canvas units per second squared
  const std::vector<Case> cases = {
      {"falls under gravity", R"(, "gravityScale": 1)", "[0, 0]", -travelAfterOneSecond(g)},
      {"hangs without gravity", R"(, "gravityScale": 0)", "[0, 0]", 0},
      {"rises under negative gravity", R"(, "gravityScale": -0.8)", "[0, 0]", travelAfterOneSecond(0.8f * g)},
      // 1.8 g upwards on 2 kg, against full gravity: 0.8 g upwards.
      {"rises under a constant force", R"(, "gravityScale": 1, "mass": 2)", "[0, 35.316]",
       travelAfterOneSecond(0.8f * g)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = worldWith(sceneOf({ball("ball", 0, 0, c.body, c.force)}));
    world->frames(60);  // 50 fixed ticks, the first at time 0
    EXPECT_NEAR(at(*world, "ball").y, c.expectedY, 1.0f);
    EXPECT_FLOAT_EQ(at(*world, "ball").x, 0);
  }
}

TEST_F(PhysicsTest, AForceSidewaysPushesByNewtonsOnKilograms) {
  auto world = worldWith(sceneOf({ball("ball", 0, 0, R"(, "gravityScale": 0, "mass": 0.5)", "[1, 0]")}));
  world->frames(60);
  // 1 N on 0.5 kg: 2 m/s^2, 200 canvas units per second squared.
  EXPECT_NEAR(at(*world, "ball").x, travelAfterOneSecond(200), 1.0f);
  EXPECT_NEAR(named(*world, "ball").get<engine::RigidBody>()->velocity.x, 200, 1.0f);
}

TEST_F(PhysicsTest, ABallBouncesOnTheFloorAndBothSidesHearTheContact) {
  auto world = worldWith(sceneOf({floor(), ball("ball", 0, 0, R"(, "material": {"bounciness": 0.8})")}));
  auto& rigid = *named(*world, "ball").get<engine::RigidBody>();
  float lowest = 1e9f;
  bool wentUpAgain = false;
  for (int frame = 0; frame < 300; ++frame) {
    world->frames(1);
    lowest = std::min(lowest, at(*world, "ball").y);
    if (lowest < -700 && rigid.velocity.y > 100) wentUpAgain = true;
  }
  EXPECT_TRUE(wentUpAgain);
  EXPECT_GT(lowest, -760);  // the ball's bottom (50 below its centre) never sank far into the floor at -800
  auto& ballHeard = named(*world, "ball").get<ContactRecorder>()->touched;
  auto& floorHeard = named(*world, "floor").get<ContactRecorder>()->touched;
  ASSERT_GE(ballHeard.size(), 2u) << "one contact per bounce";
  EXPECT_EQ(ballHeard.front(), "floor");
  EXPECT_EQ(floorHeard.size(), ballHeard.size());
  EXPECT_EQ(floorHeard.front(), "ball");
}

TEST_F(PhysicsTest, MaterialsComeInlineOrFromASharedResource) {
  TestWorld world(
      enginetest::Layouts{{"empty", sceneOf({})},
                          {"bouncy", sceneOf({floor(), ball("ball", 0, 0, R"(, "material": "Physics/rubber")")})},
                          {"dull", sceneOf({floor(), ball("ball", 0, 0, R"(, "material": {"bounciness": 0})")})}});
  world.runtime().addSystem(std::make_unique<engine::PhysicsSystem>());
  world.write("resources/Physics/rubber.json", R"({"friction": 0.2, "bounciness": 0.9})");
  // How far the ball climbs back from the lowest point it reached.
  auto reboundOf = [&](int scene) {
    world.runtime().loadScene(scene);
    world.frames(1);
    float lowest = 1e9f, rebound = 0;
    for (int frame = 0; frame < 200; ++frame) {
      world.frames(1);
      float y = world.scene().findByName("ball")->canvasPosition().y;
      lowest = std::min(lowest, y);
      rebound = std::max(rebound, y - lowest);
    }
    return rebound;
  };
  EXPECT_GT(reboundOf(1), 450);  // 0.9 of the speed: 0.81 of the 750 units it fell
  EXPECT_LT(reboundOf(2), 2);    // no bounce: it stays on the floor
}

TEST_F(PhysicsTest, ABrokenMaterialStopsTheLoadNamingTheMember) {
  std::string message;
  try {
    TestWorld world(enginetest::Layouts{{"broken", sceneOf({ball("ball", 0, 0, R"(, "material": "Physics/none")")})}});
  } catch (const engine::LayoutError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("RigidBody.material"), std::string::npos) << message;
  EXPECT_NE(message.find("Physics/none"), std::string::npos) << message;
}

TEST_F(PhysicsTest, AFrozenBodyHoldsStillWhenHitAndPushed) {
  auto world =
      worldWith(sceneOf({ball("frozen", 0, -500, R"(, "freezeAll": true)", "[50, 50]"), ball("falling", 20, 0, "")}));
  world->frames(120);
  EXPECT_EQ(at(*world, "frozen").x, 0);
  EXPECT_EQ(at(*world, "frozen").y, -500);
  EXPECT_EQ(named(*world, "frozen").localRotation().z, 0);
  EXPECT_NEAR(at(*world, "falling").y, -400, 3) << "the falling ball rests on the frozen one";
  EXPECT_EQ(named(*world, "frozen").get<ContactRecorder>()->touched, std::vector<std::string>{"falling"});
}

TEST_F(PhysicsTest, FrozenRotationKeepsABodyUprightWhenItLandsOnAnEdge) {
  // Landing with one corner on the floor's edge tips a free box over; a box with frozen rotation stays level.
  auto world =
      worldWith(sceneOf({floor(), ball("free", 620, 0, ""), ball("upright", -620, 0, R"(, "freezeRotation": true)")}));
  world->frames(120);
  EXPECT_GT(std::abs(named(*world, "free").localRotation().z), 5);
  EXPECT_EQ(named(*world, "upright").localRotation().z, 0);
}

TEST_F(PhysicsTest, ABodyMovesWithItselfNotWithItsParentAndCodeCanTeleportIt) {
  auto world =
      worldWith(sceneOf({R"({ "name": "carrier", "children": [ )" + ball("ball", 100, 0, R"(, "gravityScale": 0)") +
                         R"(, { "name": "passenger", "position": [0, 50] } ] })"}));
  engine::Object& carrier = named(*world, "carrier");
  world->frames(1);
  for (int i = 0; i < 30; ++i) {
    carrier.setLocalPosition({carrier.localPosition().x + 10, 0, 0});
    world->frames(1);
  }
  world->frames(2);  // at least one fixed tick after the last move
  EXPECT_EQ(at(*world, "ball").x, 100) << "the body stays where physics keeps it";
  EXPECT_EQ(at(*world, "passenger").x, 300) << "an object without a body goes with its parent";

  named(*world, "ball").setCanvasPosition({-200, 300});
  world->frames(3);
  EXPECT_EQ(at(*world, "ball").x, -200);
  EXPECT_EQ(at(*world, "ball").y, 300);
}

// A body's object is placed after its parent's, whichever was made first, or it would lag one step behind
// every move of the parent's body.
TEST_F(PhysicsTest, ABodyUnderAFallingBodyStaysWhereItsOwnBodyIs) {
  std::string carrier = ball("carrier", 0, 0, R"(, "gravityScale": 1)");
  carrier.pop_back();
  carrier += R"(, "children": [ )" + ball("rider", 0, 300, R"(, "gravityScale": 0)") + " ] }";
  auto world = worldWith(sceneOf({carrier}));
  world->frames(60);
  EXPECT_LT(at(*world, "carrier").y, -100);
  EXPECT_NEAR(at(*world, "rider").y, 300, 0.01);
}

TEST_F(PhysicsTest, ABallPassesThroughAFloorThatIsNotThere) {
  struct Case {
    const char* what;
    std::string floorCollider;
    std::function<void(TestWorld&)> change;
  };
  const std::vector<Case> cases = {
      {"collider disabled in the layout", R"(, "enabled": false)", [](TestWorld&) {}},
      {"collider disabled by the game", "",
       [](TestWorld& w) { w.scene().findByName("floor")->get<engine::BoxCollider>()->enabled = false; }},
      {"floor made inactive", "", [](TestWorld& w) { w.scene().findByName("floor")->setActive(false); }},
      {"floor destroyed", "", [](TestWorld& w) { w.scene().findByName("floor")->destroy(); }},
      {"floor moved away", "",
       [](TestWorld& w) {
         w.scene().findByName("floor")->setLocalPosition({5000, -825, 0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = worldWith(sceneOf({floor(c.floorCollider), ball("ball", 0, 0, "")}));
    world->frames(10);
    c.change(*world);
    world->frames(80);
    EXPECT_LT(at(*world, "ball").y, -900);
  }
}

TEST_F(PhysicsTest, ATriggerLetsABallThroughAndBothHearIt) {
  auto world = worldWith(sceneOf({floor(R"(, "isTrigger": true)"), ball("ball", 0, 0, "")}));
  world->frames(90);
  EXPECT_LT(at(*world, "ball").y, -900);
  EXPECT_EQ(named(*world, "floor").get<ContactRecorder>()->touched, std::vector<std::string>{"ball"});
  EXPECT_EQ(named(*world, "ball").get<ContactRecorder>()->touched, std::vector<std::string>{"floor"});
}

TEST_F(PhysicsTest, ABodyGoesWithItsObject) {
  auto world = worldWith(sceneOf({floor(), ball("a", 0, 0, ""), ball("b", 300, 0, "")}));
  world->frames(2);
  auto& physics = *world->runtime().system<engine::PhysicsSystem>();
  EXPECT_EQ(physics.bodyCount(), 3u);
  named(*world, "a").destroy();
  world->frames(2);
  EXPECT_EQ(physics.bodyCount(), 2u);
  world->runtime().scene().findByName("b")->addComponent(std::make_unique<engine::BoxCollider>());
  world->frames(2);
  EXPECT_EQ(physics.bodyCount(), 2u) << "a second collider joins its object's body";
}

TEST_F(PhysicsTest, AColliderBelowARigidBodyIsPartOfThatBodyUntilItGetsItsOwn) {
  auto world = worldWith(sceneOf({floor(), R"({ "name": "bubble", "components": [ { "type": "RigidBody" } ],
      "children": [ { "name": "picture", "position": [0, -100], "rect": { "size": [100, 100] },
                      "components": [ { "type": "BoxCollider" } ] } ] })"}));
  auto& physics = *world->runtime().system<engine::PhysicsSystem>();
  world->frames(90);
  EXPECT_EQ(physics.bodyCount(), 2u) << "the floor and the bubble";
  EXPECT_NEAR(at(*world, "picture").y, -750, 3) << "the bubble rests on its picture's collider";
  EXPECT_NEAR(at(*world, "bubble").y, -650, 3);
  EXPECT_EQ(named(*world, "floor").get<ContactRecorder>()->touched, std::vector<std::string>{"bubble"});

  // Freed onto the canvas with a body of its own, the picture stays on the floor; the bubble, with no
  // collider left, falls through it.
  engine::Object& picture = named(*world, "picture");
  engine::Vec2 place = picture.canvasPosition();
  picture.setParent(world->scene());
  picture.setCanvasPosition(place);
  picture.add<engine::RigidBody>();
  world->frames(60);
  EXPECT_EQ(physics.bodyCount(), 3u);
  EXPECT_NEAR(at(*world, "picture").y, -750, 3);
  EXPECT_LT(at(*world, "bubble").y, -900);
}

TEST_F(PhysicsTest, ColliderFitsItsRectangleUntilFixed) {
  // The floor's rectangle shrinks to a sliver in the middle; the ball falls beside it.
  for (bool fitted : {true, false}) {
    SCOPED_TRACE(fitted ? "fitted" : "following the rectangle");
    auto world = worldWith(sceneOf({floor(), ball("ball", 300, 0, "")}));
    engine::Object& ground = named(*world, "floor");
    auto& collider = *ground.get<engine::BoxCollider>();
    if (fitted) collider.fitToRect();
    EXPECT_EQ(collider.effectiveSize(), (engine::Vec2{1200, 50}));
    ground.setSize({10, 50});
    world->frames(90);
    if (fitted)
      EXPECT_NEAR(at(*world, "ball").y, -750, 3) << "a fitted collider keeps the size it was fitted to";
    else
      EXPECT_LT(at(*world, "ball").y, -900);
  }
}

}  // namespace
