// The frame's order, deferred destroy, scene changes, finds and the fixed tick rate.
#include "engine/scene/layout.h"
#include "engine/scene/runtime.h"
#include "test_world.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using enginetest::Layouts;
using enginetest::TestWorld;

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): what the recorders a layout makes hear
std::vector<std::string> journal;

// Records every hook it hears, with its object's name.
class Recorder : public engine::Behaviour {
 public:
  void onLoad() override { note("load"); }
  void onStart() override { note("start"); }
  // Lowers the flag as it counts it, so one raise is counted by one tick of one recorder,
  // whichever runs first. The flag is handled even while recording is off.
  void fixedTick() override {
    note("fixed");
    if (consumeFlag && flag) {
      flag = false;
      ++flagsSeen;
    }
  }
  void frame() override { note("frame"); }
  // Notes before it waits, so starting it adds one entry at once and each resume adds one more. It
  // has no end of its own.
  engine::Sequence everyFrame() {
    for (;;) {
      note("sequence");
      co_await engine::nextFrame();
    }
  }
  // Entries have the form "a:load", with the object's name first, so one journal shows the order
  // across objects as well as across hooks.
  void note(const std::string& hook) {
    if (recording) journal.push_back(object().name() + ":" + hook);
  }
  // NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): shared by the recorders a layout makes
  static inline bool recording = true;
  // Static, so a test can set it without finding the recorder, and it outlives scenes and tests.
  // SetUp() resets only `recording`; a test that counts flags sets its own start value.
  static inline bool flag = false;  // a process-wide one-shot request, as the screens use them
  static inline int flagsSeen = 0;
  // NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)
  bool consumeFlag = false;
  // Lets a layout switch the flag handling on for one recorder; left out, it stays false.
  void describe(engine::Members& m) override { m.field("consumeFlag", consumeFlag); }
};

// Tree order is a, b, hidden, c. The inactive `hidden` stands before `c` with the same tag, so a
// search that ignored the active state would return the wrong one.
constexpr const char* kTwoObjects = R"({
  "name": "root",
  "children": [
    { "name": "a", "components": [ { "type": "Recorder" } ] },
    { "name": "b", "components": [ { "type": "Recorder" } ],
      "children": [ { "name": "hidden", "tag": "t", "active": false },
                    { "name": "c", "tag": "t", "components": [ { "type": "Recorder" } ] } ] }
  ]
})";

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before a TestWorld is made, because building the scene looks the type up by the
    // name in the layout.
    engine::componentTypes().add<Recorder>("Recorder");
    journal.clear();
    Recorder::recording = true;
  }
};

TEST_F(FrameTest, HooksRunInFrameOrderAndTreeOrder) {
  TestWorld world(Layouts{{"one", kTwoObjects}});
  // The load hooks have run by the time the world is constructed, with no frame yet; the start
  // hooks wait for the first frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:load", "b:load", "c:load"}));
  journal.clear();
  world.frames(1);  // the first frame has one fixed tick (at time 0)
  // The frame goes phase by phase, not object by object: every start comes before the first fixed
  // tick, and every fixed tick before the first frame hook.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:start", "b:start", "c:start", "a:fixed", "b:fixed", "c:fixed",
                                               "a:frame", "b:frame", "c:frame"}));
}

TEST_F(FrameTest, SequencesResumeAfterEveryBehavioursHooks) {
  TestWorld world(Layouts{{"one", kTwoObjects}});
  // Frames are 1/60 s apart and begin at time 0. The second, at about 0.017 s, has no tick; the
  // third, at about 0.033 s, has passed 0.02 s and runs one, so the journal below holds one
  // `fixed` per object.
  world.frames(2);  // the next frame, the third, runs the tick at 0.02 s
  Recorder& a = *world.scene().findByName("a")->get<Recorder>();
  journal.clear();
  a.start(a.everyFrame());  // its first step runs at once
  world.frames(1);
  // The first "a:sequence" comes from start() itself. The second comes after c's frame hook
  // although a is first in the tree, so sequences resume in a phase of their own.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:sequence", "a:fixed", "b:fixed", "c:fixed", "a:frame", "b:frame",
                                               "c:frame", "a:sequence"}));
}

TEST_F(FrameTest, FiftyFixedTicksPerSimulatedSecond) {
  TestWorld world(Layouts{{"one", R"({"name":"root","children":[{"name":"a","components":[{"type":"Recorder"}]}]})"}});
  // Takes the tick at time 0 out of the count. The 60 frames that follow go from 1/60 s to 1 s and
  // hold the ticks at 0.02, 0.04 and so on up to 1.00, which are 50.
  world.frames(1);
  journal.clear();
  world.frames(60);
  auto fixed = std::count(journal.begin(), journal.end(), "a:fixed");
  auto frames = std::count(journal.begin(), journal.end(), "a:frame");
  EXPECT_EQ(fixed, 50);
  EXPECT_EQ(frames, 60);
  EXPECT_DOUBLE_EQ(world.runtime().clock().time(), 1.0);
}

// `inner` is active itself, but its parent is not, and that alone holds back even its load hook.
// Once the parent is switched on, load still comes before start.
TEST_F(FrameTest, InactiveObjectsRunNoHooksUntilActivated) {
  TestWorld world(Layouts{{"one", R"({"name":"root","children":[
      {"name":"off","active":false,"children":[{"name":"inner","components":[{"type":"Recorder"}]}]}]})"}});
  world.frames(3);
  EXPECT_TRUE(journal.empty());
  world.scene().child(0)->setActive(true);
  world.frames(1);
  // Stops the test here if fewer than two hooks ran, as the indexing below would otherwise read
  // past the end.
  ASSERT_GE(journal.size(), 2u);
  EXPECT_EQ(journal[0], "inner:load");
  EXPECT_EQ(journal[1], "inner:start");
}

TEST_F(FrameTest, DestroyIsDeferredToTheEndOfTheFrame) {
  TestWorld world(Layouts{{"one", kTwoObjects}});
  engine::Object& b = *world.scene().child(1);
  // After the frame the object is gone and `b` must not be used any more; the ObjectRef is what
  // can still be asked, and it then tests false.
  engine::ObjectRef ref(&b);
  b.destroy();
  EXPECT_EQ(world.scene().childCount(), 2u);  // still a child and still counted
  EXPECT_EQ(b.parent(), &world.scene());
  world.frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.scene().childCount(), 1u);
}

TEST_F(FrameTest, FindsReturnActiveObjectsOnlyFirstInTreeOrder) {
  TestWorld world(Layouts{{"one", kTwoObjects}});
  engine::Object* found = world.scene().findByTag("t");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name(), "c");
  EXPECT_EQ(world.scene().findByName("hidden"), nullptr);
  // Switching off b hides c as well, though c's own state is unchanged, so no active object with
  // the tag is left.
  world.scene().child(1)->setActive(false);
  EXPECT_EQ(world.scene().findByTag("t"), nullptr);
  // "idd" occurs only in `hidden`, so the search by part of a name must skip inactive objects too.
  EXPECT_EQ(world.scene().findByNamePart("idd"), nullptr);
}

TEST_F(FrameTest, AnObjectMovesUnderAnotherParentButNotUnderItselfAndARootStaysWhereItIs) {
  TestWorld world(Layouts{{"one", kTwoObjects}});
  engine::Object& a = *world.scene().findByName("a");
  engine::Object& b = *world.scene().findByName("b");
  engine::Object& c = *world.scene().findByName("c");
  c.setParent(a);
  EXPECT_EQ(c.parent(), &a);
  EXPECT_THROW(b.setParent(b), std::logic_error);
  // With c already under a, the chain is now b, a, c. Putting b under c would close it into a ring
  // that hangs from no root.
  a.setParent(b);
  EXPECT_THROW(b.setParent(c), std::logic_error) << "c is b's grandchild now";
  // A refused move leaves the tree as it was: b still hangs from the scene.
  EXPECT_EQ(b.parent(), &world.scene());
  EXPECT_THROW(world.scene().setParent(a), std::logic_error) << "a root belongs to whoever made it";
  EXPECT_EQ(world.scene().parent(), nullptr);
}

TEST_F(FrameTest, OneShotFlagRaisedTwiceBetweenTwoFixedTicksIsSeenOnce) {
  TestWorld world(Layouts{{"one", R"({"name":"root","children":[
      {"name":"a","components":[{"type":"Recorder","consumeFlag":true}]}]})"}});
  Recorder::recording = false;
  // The counter is static and keeps what earlier tests left in it, so it starts from 0 here.
  Recorder::flagsSeen = 0;
  world.frames(1);
  Recorder::flag = true;
  Recorder::flag = true;
  // These frames fall at about 0.017, 0.033 and 0.05 s, which hold the ticks at 0.02 and 0.04. The
  // first tick takes the flag and the second finds it lowered, so two raises count as one.
  world.frames(3);
  EXPECT_EQ(Recorder::flagsSeen, 1);
}

TEST_F(FrameTest, SceneChangeTakesEffectAtFrameEndAndKeepsProcessWideFields) {
  TestWorld world(Layouts{{"one", kTwoObjects}, {"two", R"({"name":"second"})"}});
  Recorder::flagsSeen = 7;
  engine::ObjectRef old(world.scene().child(0));
  // Only requests the change: until the frame ends, the index, the scene and references into it
  // are still the old ones.
  world.runtime().loadScene(1);
  EXPECT_EQ(world.runtime().sceneIndex(), 0);
  EXPECT_TRUE(old);
  world.frames(1);
  EXPECT_EQ(world.runtime().sceneIndex(), 1);
  EXPECT_EQ(world.scene().name(), "second");
  EXPECT_FALSE(old);
  // A static member belongs to no object, so destroying the old scene's objects leaves it alone.
  EXPECT_EQ(Recorder::flagsSeen, 7);
}

TEST_F(FrameTest, InstantiatedTemplateHasRunItsLoadHooksAndIsADeepCopy) {
  TestWorld world(
      Layouts{{"one", R"({"name":"root"})"}},
      {{"Prefabs/Thing", R"({"name":"thing","children":[{"name":"part","components":[{"type":"Recorder"}]}]})"}});
  const engine::Layout& layout = world.runtime().resources().layout("Prefabs/Thing");
  engine::Object& first = world.runtime().instantiate(layout, world.scene());
  // No frame has run, so the load hook must have been called inside instantiate(), before it
  // returned.
  EXPECT_EQ(journal, (std::vector<std::string>{"part:load"}));
  engine::Object& second = world.runtime().instantiate(layout, world.scene());
  // Renamed after both copies exist, so a child shared between them would show the new name in the
  // second one too.
  first.child(0)->setName("changed");
  EXPECT_EQ(second.child(0)->name(), "part");
  EXPECT_EQ(world.scene().childCount(), 2u);
}

class BackCounter : public engine::Behaviour {
 public:
  // Writes down how many ticks had run when the press arrived, which shows on which side of the
  // frame's ticks the hook was called.
  void onBack() override { journal.push_back("back@tick" + std::to_string(ticks)); }
  void fixedTick() override { ++ticks; }
  int ticks = 0;
};

TEST_F(FrameTest, EveryBackPressReachesTheBackHookOnceInItsFrameBeforeItsTicks) {
  engine::componentTypes().add<BackCounter>("BackCounter");
  TestWorld world(Layouts{{"one", R"({"name":"root","components":[{"type":"BackCounter"}]})"}});
  // The component sits on the root, so it is taken from the scene object itself.
  auto& counter = *world.scene().get<BackCounter>();
  // Twelve frames at 60 a second hold ten fixed ticks: two of them have none, and a press there counts too.
  for (int i = 0; i < 12; ++i) {
    journal.clear();
    int ticksBefore = counter.ticks;
    world.runtime().input().pressBack();
    world.runtime().runFrame();
    // The number must equal the count from before the frame: had a tick run first, it would be one
    // higher. The list has a single entry, so the press is not repeated for each tick either.
    EXPECT_EQ(journal, (std::vector<std::string>{"back@tick" + std::to_string(ticksBefore)})) << "frame " << i;
  }
  journal.clear();
  world.runtime().input().pressBack();
  world.runtime().input().pressBack();
  world.frames(1);
  EXPECT_EQ(journal.size(), 2u) << "two presses between frames are two";
  journal.clear();
  // Ten frames without a new press must add nothing, so presses do not linger once they are
  // delivered.
  world.frames(10);
  EXPECT_TRUE(journal.empty());
}

}  // namespace
