// Animation controllers: clips reach their keys at the right simulated times, triggers restart them,
// loops wrap, speed and the enable flag scale and stop time, and every property lands on its object.
#include "engine/interface/animator.h"
#include "engine/media/image.h"
#include "engine/scene/layout.h"
#include "engine/scene/runtime.h"
#include "test_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using enginetest::TestWorld;

// An animator on the root whose clips move the child "Panel" from x 0 to 600 in one second.
std::string sceneWith(const std::string& animatorMembers, const std::string& ease = "linear") {
  // Both clips in the scene share this one track. The ease sits on the second key, so it shapes
  // the way from x 0 to x 600 and not what comes after.
  std::string move = R"({ "path": "Panel", "property": "position",
      "keys": [ { "time": 0, "value": [0, 0] }, { "time": 1, "value": [600, 0], "ease": ")" +
                     ease + R"(" } ] })";
  // animatorMembers is pasted straight after the type, so it must be empty or begin with a comma,
  // as in `, "speed": 2`; anything else breaks the JSON. Neither clip is an entry clip unless
  // those members name one.
  return R"({ "name": "root", "components": [ { "type": "Animator")" + animatorMembers + R"(, "clips": [
      { "name": "move", "triggers": ["go", "again"], "tracks": [ )" +
         move + R"( ] },
      { "name": "cycle", "triggers": ["spin"], "loop": true, "tracks": [ )" +
         move + R"( ] } ] } ],
    "children": [ { "name": "Panel", "rect": { "size": [100, 100] } } ] })";
}

// Each test builds its own world from layout text, fires triggers, steps whole frames and reads
// the position of "Panel". The expected numbers rest on 60 frames to a simulated second, so the
// linear clip moves 10 units a frame.
class AnimationTest : public ::testing::Test {
 protected:
  // The layout is given to the world first and the animation system is added after it, before the
  // first frame is stepped.
  std::unique_ptr<TestWorld> worldWith(const std::string& scene) {
    auto world = std::make_unique<TestWorld>(enginetest::Layouts{{"animated", scene}});
    world->runtime().addSystem(std::make_unique<engine::AnimationSystem>());
    return world;
  }
  // The Animator is looked up on the scene's root and dereferenced unchecked, so a scene used with
  // this helper must carry one there.
  static engine::Animator& animator(TestWorld& world) { return *world.scene().get<engine::Animator>(); }
  static float panelX(TestWorld& world) { return world.scene().findByName("Panel")->anchoredPosition().x; }
};

TEST_F(AnimationTest, AClipReachesItsKeysOnTimeAndHoldsItsLastFrame) {
  auto world = worldWith(sceneWith(""));
  world->frames(1);
  animator(*world).trigger("go");
  world->frames(1);  // a started clip shows its first frame in the next frame
  EXPECT_FLOAT_EQ(panelX(*world), 0);
  // 30 frames are half a second of the one second clip: 0.5 * 600 = 300.
  world->frames(30);
  EXPECT_NEAR(panelX(*world), 300, 0.1);
  world->frames(30);
  EXPECT_NEAR(panelX(*world), 600, 0.1);
  // These frames run past the last key; x must stay at 600, neither overshooting nor falling back
  // to 0.
  world->frames(30);
  EXPECT_FLOAT_EQ(panelX(*world), 600);
  // Once ended the clip leaves the object to the game.
  world->scene().findByName("Panel")->setAnchoredPosition({5, 0});
  // If the ended clip still wrote its last key, x would be back at 600 after these frames.
  world->frames(5);
  EXPECT_FLOAT_EQ(panelX(*world), 5);
  EXPECT_EQ(animator(*world).currentClip(), "move");
}

TEST_F(AnimationTest, ATriggerRestartsItsClipAndAnyOfItsTriggersWill) {
  auto world = worldWith(sceneWith(""));
  animator(*world).trigger("go");
  // One frame shows the clip's start and 30 more cover half a second, hence 300.
  world->frames(31);
  EXPECT_NEAR(panelX(*world), 300, 0.1);
  // "again" is the second trigger of the clip already playing, so it must send the clip from
  // halfway back to its first key.
  animator(*world).trigger("again");
  world->frames(1);
  EXPECT_FLOAT_EQ(panelX(*world), 0);
  world->frames(15);
  EXPECT_NEAR(panelX(*world), 150, 0.1);
  // An unknown name must leave the running clip alone: 15 more frames take it from 150 to 300,
  // where a restart would leave it near 140.
  animator(*world).trigger("nothing by that name");
  world->frames(15);
  EXPECT_NEAR(panelX(*world), 300, 0.1);
}

TEST_F(AnimationTest, SpeedLoopsAndTheEnableFlagScaleTime) {
  struct Case {
    const char* what;
    std::string members;
    const char* trigger;
    int frames;
    float expectedX;
  };
  // The wrapped case works out as 75 frames = 1.25 s, less one loop of 1 s, leaving 0.25 s * 600 =
  // 150. At half speed 60 frames advance the clip by only 0.5 s, which gives 300.
  const std::vector<Case> cases = {
      {"a looping clip wraps", "", "spin", 75, 150},  // 1.25 s into a 1 s loop
      {"a clip that does not loop stops at its end", "", "go", 75, 600},
      {"double speed", R"(, "speed": 2)", "go", 15, 300},  // 0.25 s at speed 2
      {"half speed", R"(, "speed": 0.5)", "go", 60, 300},
      {"a disabled animator stands still", R"(, "enabled": false)", "go", 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = worldWith(sceneWith(c.members));
    animator(*world).trigger(c.trigger);
    // The extra frame is the one that shows the clip's start and does not advance it.
    world->frames(1 + c.frames);
    EXPECT_NEAR(panelX(*world), c.expectedX, 0.1);
  }
}

TEST_F(AnimationTest, EnablingAnAnimatorLaterStartsItsEntryClipThen) {
  auto world = worldWith(sceneWith(R"(, "enabled": false, "entry": "move")"));
  // The clip's x runs from 0 to 600, so -40 can only survive if the disabled animator has not
  // written even its first key.
  world->scene().findByName("Panel")->setAnchoredPosition({-40, 0});
  world->frames(30);
  EXPECT_FLOAT_EQ(panelX(*world), -40);
  animator(*world).enabled = true;
  animator(*world).speed = 1.5f;
  // The entry clip begins at its first key here; the 30 frames spent disabled do not count towards
  // its time.
  world->frames(1);
  EXPECT_FLOAT_EQ(panelX(*world), 0);
  world->frames(20);  // 1/3 s at speed 1.5: half the clip
  EXPECT_NEAR(panelX(*world), 300, 0.1);
}

TEST_F(AnimationTest, ATriggerBeforeTheFirstFrameWinsOverTheEntryClip) {
  auto world = worldWith(sceneWith(R"(, "entry": "cycle")"));
  animator(*world).trigger("go");
  // 91 frames are the starting frame and 1.5 s. "cycle" would have wrapped to 300 by then, so 600
  // tells the two clips apart by position as well as by name.
  world->frames(91);
  EXPECT_EQ(animator(*world).currentClip(), "move");
  EXPECT_FLOAT_EQ(panelX(*world), 600);
}

TEST_F(AnimationTest, AKeyThatNamesAMarkGoesWhereThisAnimatorWasToldAndElseWhereItsValueSays) {
  const std::string scene = R"({ "name": "root", "components": [ { "type": "Animator", "clips": [
      { "name": "toPlace", "triggers": ["go"], "tracks": [ { "path": "Panel", "property": "position",
        "keys": [ { "time": 0, "value": [0, 0] }, { "time": 1, "value": [600, 0], "mark": "place" } ] } ] } ] } ],
    "children": [ { "name": "Panel", "rect": { "size": [100, 100] } } ] })";
  struct Case {
    const char* what;
    std::vector<float> mark;  // empty: none set
    float endX, endY;
  };
  // A position needs two numbers, so a mark holding one is passed over and the key's own value of
  // 600, 0 is used.
  for (const Case& c : {Case{"a mark set", {-200, 300}, -200, 300}, Case{"no mark", {}, 600, 0},
                        Case{"a mark of the wrong length", {5}, 600, 0}}) {
    SCOPED_TRACE(c.what);
    auto world = worldWith(scene);
    if (!c.mark.empty()) animator(*world).setMark("place", c.mark);
    animator(*world).trigger("go");
    world->frames(31);
    // The mark replaces the end of the blend and not just the final frame: from 0 towards -200,
    // halfway is -100.
    EXPECT_NEAR(panelX(*world), c.endX / 2, 0.1) << "halfway";
    world->frames(40);
    engine::Vec2 end = world->scene().findByName("Panel")->anchoredPosition();
    EXPECT_NEAR(end.x, c.endX, 0.1);
    EXPECT_NEAR(end.y, c.endY, 0.1);
  }
}

TEST_F(AnimationTest, EasingsShapeTheWayToEachKey) {
  struct Case {
    const char* ease;
    float halfway;  // the share of the way covered at half the time
  };
  // The shares at half time fit a quadratic curve: easeIn 0.5 * 0.5 = 0.25, and easeOut 1 - 0.25 =
  // 0.75. A step holds the earlier key's value until its own time comes, so it has covered nothing
  // yet.
  for (const Case& c : {Case{"linear", 0.5f}, Case{"easeIn", 0.25f}, Case{"easeOut", 0.75f}, Case{"easeInOut", 0.5f},
                        Case{"step", 0}}) {
    SCOPED_TRACE(c.ease);
    auto world = worldWith(sceneWith("", c.ease));
    animator(*world).trigger("go");
    // One starting frame and 15 more reach a quarter of a second; the next 15 reach the half.
    world->frames(16);
    float quarter = panelX(*world) / 600;
    world->frames(15);
    EXPECT_NEAR(panelX(*world) / 600, c.halfway, 0.001);
    // At half time easeInOut and linear both stand at 0.5, so only the quarter mark can tell them
    // apart.
    if (std::string(c.ease) == "easeInOut") {
      EXPECT_LT(quarter, 0.25f) << "slow at first";
    }
    // This passes the one second end, where every easing, step included, must have arrived at the
    // key's full value.
    world->frames(40);
    EXPECT_NEAR(panelX(*world), 600, 0.1);
  }
}

TEST_F(AnimationTest, EveryPropertyLandsOnTheObjectAtItsPath) {
  // The rotation track has no path and so acts on the animator's own object, the root. The other
  // paths are followed from there, name by name.
  auto world = worldWith(R"({ "name": "root", "components": [ { "type": "Animator", "entry": "all", "clips": [
      { "name": "all", "tracks": [
        { "property": "rotation", "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 90 } ] },
        { "path": "Panel/Picture", "property": "scale", "keys": [ { "time": 0, "value": [1, 1] },
                                                                  { "time": 1, "value": [0.5, 2] } ] },
        { "path": "Panel/Picture", "property": "color", "keys": [ { "time": 0, "value": [1, 1, 1, 1] },
                                                                  { "time": 1, "value": [1, 0, 0, 1] } ] },
        { "path": "Panel", "property": "alpha", "keys": [ { "time": 0, "value": 1 }, { "time": 1, "value": 0 } ] },
        { "path": "Panel/Badge", "property": "active", "keys": [ { "time": 0, "value": 0 },
                                                                 { "time": 0.9, "value": 1 } ] } ] } ] } ],
    "children": [ { "name": "Panel", "rect": { "size": [100, 100] }, "components": [ { "type": "Image" } ],
                    "children": [ { "name": "Picture", "components": [ { "type": "Image" } ] },
                                  { "name": "Badge" } ] } ] })");
  // The objects are looked up before the first frame and kept, because the clip switches "Badge"
  // off as it plays. child(1) is the second child, after "Picture".
  engine::Object& panel = *world->scene().findByName("Panel");
  engine::Object& picture = *world->scene().findByName("Picture");
  engine::Object& badge = *panel.child(1);
  world->frames(31);  // half way
  EXPECT_NEAR(world->scene().localRotation().z, 45, 0.1);
  EXPECT_NEAR(picture.localScale().x, 0.75, 0.001);
  EXPECT_NEAR(picture.localScale().y, 1.5, 0.001);
  EXPECT_NEAR(picture.get<engine::Image>()->color.g, 0.5, 0.001);
  // The alpha track has no object field of its own to check: it shows up as the alpha of the
  // Image's colour on the same object.
  EXPECT_NEAR(panel.get<engine::Image>()->color.a, 0.5, 0.001);
  EXPECT_FALSE(badge.activeSelf()) << "active switches at its key, without blending";
  // 71 frames in all pass both the badge's key at 0.9 s and the clip's end at 1 s, so each
  // property now holds its last value.
  world->frames(40);
  EXPECT_TRUE(badge.activeSelf());
  EXPECT_EQ(picture.get<engine::Image>()->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(panel.get<engine::Image>()->color.a, 0);
}

TEST_F(AnimationTest, ABrokenClipStopsTheLoadNamingIt) {
  struct Case {
    const char* track;
    const char* expected;
  };
  for (const Case& c : {
           Case{R"({ "property": "wobble", "keys": [ { "time": 0, "value": 1 } ] })", "unknown property \"wobble\""},
           Case{R"({ "property": "scale", "keys": [ { "time": 0, "value": 1 } ] })", "needs 2 number(s)"},
           Case{R"({ "property": "alpha", "keys": [ { "time": 1, "value": 1 }, { "time": 0, "value": 0 } ] })",
                "time order"},
           Case{R"({ "property": "alpha", "keys": [ { "time": 0, "value": 1, "ease": "bounce" } ] })",
                "unknown easing \"bounce\""},
       }) {
    SCOPED_TRACE(c.track);
    // If the load does not throw, this stays empty and the searches below fail, so a broken clip
    // that is accepted cannot pass unnoticed.
    std::string message;
    try {
      // No frame is stepped: the error has to come while the world is built, before any clip could
      // play.
      TestWorld world(enginetest::Layouts{{"broken", std::string(R"({ "components": [ { "type": "Animator", "clips": [
          { "name": "fade", "tracks": [ )") + c.track + " ] } ] } ] }"}});
    } catch (const engine::LayoutError& e) {
      message = e.what();
    }
    // The message must lead to the fault in three steps: the component's field, the clip's name
    // and what is wrong with the track.
    EXPECT_NE(message.find("Animator.clips"), std::string::npos) << message;
    EXPECT_NE(message.find("clip \"fade\""), std::string::npos) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
}

}  // namespace
