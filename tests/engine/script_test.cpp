// Scripted runs: they pass and fail as they should, and a malformed line names itself.
#include "engine/script/script.h"
#include "engine/core/random.h"
#include "engine/interface/button.h"
#include "engine/scene/layout.h"
#include "test_world.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using enginetest::Layouts;
using enginetest::TestWorld;

// The target of the buttons in these scenes. Each tap leaves three traces: the count that tests
// read directly, a new object name that a script can check with `expect`, and a stored setting
// that a script can print with `setting`.
class Counter : public engine::Behaviour {
 public:
  int taps = 0;
  void tapped() {
    ++taps;
    // After the first tap the old name finds nothing: "Canvas/Knob" has become "Canvas/tapped1".
    // Steps by index, such as "#canvas/1", go on working, which is why the scripts prefer them.
    object().setName("tapped" + std::to_string(taps));
    engine::runtime().settings().setInt("taps", taps);
  }
  // The name given here is the second half of the "Counter.tapped" in the layouts' `onClick`; the
  // two must agree for a button to reach the method.
  void describe(engine::Members& m) override { m.operation("tapped", this, &Counter::tapped); }
};

// The order of the children matters: "Hidden" is child 0 of the canvas and "Knob" child 1, so
// "#canvas/1" in the scripts means the knob even though the child before it is inactive.
constexpr const char* kScene = R"({
  "name": "root", "rect": { "size": [1200, 1920] },
  "children": [
    { "name": "Canvas", "tag": "canvas", "rect": { "size": [1200, 1920] },
      "children": [
        { "name": "Hidden", "active": false },
        { "name": "Knob", "rect": { "size": [300, 300] }, "position": [100, -200],
          "components": [ { "type": "Counter" },
                          { "type": "Button", "onClick": [ { "target": "Canvas/Knob", "call": "Counter.tapped" } ] } ] }
      ] }
  ]
})";

// `code` is 0 for a run that passed or quit and 1 for one that failed; `err` then holds the
// reason, and the tests print it when they fail.
struct Outcome {
  int code;
  std::string out, err;
};

class ScriptTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so this must stay above `world_`: the
  // world loads a layout that names "Counter", and the type has to be registered by then. The
  // comma expression only turns the registration into a value for the member.
  bool registered_ = (engine::componentTypes().add<Counter>("Counter"), true);
  TestWorld world_{Layouts{{"s", kScene}}};

  // Runs `text` on the fixture's one world, so the clock, names and tap counts carry over from one
  // call to the next within a test. A malformed script throws `ScriptError` from `parseScript`
  // before anything runs.
  Outcome run(const std::string& text) {
    std::ostringstream out, err;
    engine::ScriptRunner runner(engine::parseScript(text, "t.script"), "t.script");
    int code = runner.run(world_.runtime(), out, err);
    return {code, out.str(), err.str()};
  }
};

TEST_F(ScriptTest, APassingScriptTapsWaitsAndChecks) {
  // The knob is tapped once, so from the fifth line on it is called "tapped1": the script then
  // finds it by index, by path and by "@" name. The clock stands at 0.5 after the `wait`, and the
  // `until` carries it on to 1.25, where the next `expect` finds it.
  Outcome o =
      run("# a comment\n"
          "wait 0.5\n"
          "expect - time 0.5\n"
          "tap #canvas/1\n"
          "expect #canvas/1 name tapped1\n"
          "expect @Hidden active false\n"
          "expect Canvas/tapped1 position 100,-200\n"
          "expect #canvas child-count 2\n"
          "expect - scene 0\n"
          "until - time 1.25\n"
          "expect - time 1.25\n"
          "setting taps\n"
          "dump @tapped1\n");
  EXPECT_EQ(o.code, 0) << o.err;
  // The 1 is what `Counter::tapped` stored under "taps", so this also shows that the button's call
  // arrived exactly once.
  EXPECT_NE(o.out.find(R"({"event":"setting-value","key":"taps","value":1})"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(R"("name":"tapped1")"), std::string::npos) << o.out;
}

TEST_F(ScriptTest, FailuresSayWhatWasExpectedAndFoundAndStopTheRun) {
  struct Case {
    std::string script;
    std::vector<std::string> mentions;
  };
  const std::vector<Case> cases = {
      {"expect #canvas/1 name Knobby\ntap #canvas/1\n", {"t.script:1", "expected \"Knobby\"", "found \"Knob\""}},
      {"frames 2\ntap @Nobody\n", {"t.script:2", "no object matches \"@Nobody\""}},
      {"expect #canvas colour red\n", {"t.script:1", "no property \"colour\""}},
      {"until @Nobody active true\n", {"t.script:1", "waited for \"true\"", "no such object"}},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.script);
    EXPECT_EQ(o.code, 1) << c.script;
    for (const auto& part : c.mentions) EXPECT_NE(o.err.find(part), std::string::npos) << o.err;
  }
  EXPECT_EQ(world_.scene().child(0)->child(1)->get<Counter>()->taps, 0);
}

// What a child's finger could not press, a script cannot tap: the run fails there, saying why, and nothing
// is pressed (a dialog's button parked above the screen once ended the game from an unfinished script).
constexpr const char* kOutOfReach = R"({
  "name": "root", "rect": { "size": [1200, 1920] },
  "children": [
    { "name": "Canvas", "tag": "canvas", "rect": { "size": [1200, 1920] },
      "children": [
        { "name": "Parked", "rect": { "size": [300, 300] }, "position": [0, 1300],
          "components": [ { "type": "Counter" },
                          { "type": "Button", "onClick": [ { "target": "Canvas/Parked", "call": "Counter.tapped" } ] } ] },
        { "name": "Asleep", "active": false, "rect": { "size": [300, 300] }, "position": [-400, 0],
          "components": [ { "type": "Counter" },
                          { "type": "Button", "onClick": [ { "target": "Canvas/Asleep", "call": "Counter.tapped" } ] } ] },
        { "name": "Greyed", "rect": { "size": [300, 300] }, "position": [400, 0],
          "components": [ { "type": "Counter" },
                          { "type": "Button", "interactable": false,
                            "onClick": [ { "target": "Canvas/Greyed", "call": "Counter.tapped" } ] } ] },
        { "name": "Plain", "rect": { "size": [300, 300] }, "position": [0, 600] },
        { "name": "Behind", "rect": { "size": [300, 300] }, "position": [0, -600],
          "components": [ { "type": "Counter" },
                          { "type": "Button", "onClick": [ { "target": "Canvas/Behind", "call": "Counter.tapped" } ] } ] },
        { "name": "Cover", "rect": { "size": [400, 400] }, "position": [0, -600], "components": [ { "type": "Image" } ] },
        { "name": "Open", "rect": { "size": [300, 300] }, "position": [0, 0],
          "components": [ { "type": "Counter" },
                          { "type": "Button", "onClick": [ { "target": "Canvas/Open", "call": "Counter.tapped" } ] } ],
          "children": [ { "name": "Caption", "rect": { "size": [200, 100] }, "components": [ { "type": "Image" } ] } ] }
      ] }
  ]
})";

TEST(ScriptTaps, ATapOnWhatAFingerCouldNotPressFailsTheRunAndPressesNothing) {
  // There is no fixture here, so the type is registered by hand, before the world below loads a
  // layout that uses it.
  bool registered = (engine::componentTypes().add<Counter>("Counter"), true);
  ASSERT_TRUE(registered);
  TestWorld world{Layouts{{"s", kOutOfReach}}};
  world.frames(1);
  struct Case {
    std::string script;
    std::string why;
  };
  // "Parked" is 300 high and centred at y = 1300, so it starts at 1150, while the canvas ends at
  // 960 (1920 / 2). "Behind" lies wholly under "Cover", which is larger, has the same centre and
  // comes later among the children.
  const std::vector<Case> cases = {
      {"tap @Parked\n", "outside the canvas, at 0,1300"},
      {"down @Parked\n", "outside the canvas"},
      {"tap @Asleep\n", "not active"},
      {"tap @Greyed\n", "not interactable"},
      {"tap @Plain\n", "takes no tap"},
      {"tap @Behind\n", "covered by \"Cover\""},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    int code =
        engine::ScriptRunner(engine::parseScript(c.script, "t.script"), "t.script").run(world.runtime(), out, err);
    EXPECT_EQ(code, 1) << c.script;
    // The text up to the first space is the command, so the message must begin with "t.script:1:
    // tap" or "t.script:1: down", whichever the case used.
    EXPECT_NE(err.str().find("t.script:1: " + c.script.substr(0, c.script.find(' '))), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("cannot be tapped: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(c.why), std::string::npos) << err.str();
  }
  // "Plain" is left out because it has no Counter to ask. The lookup by the first name relies on
  // nothing having been pressed, since a tap would have renamed the object.
  for (const char* name : {"Parked", "Asleep", "Greyed", "Behind"})
    EXPECT_EQ(engine::selectObject(world.scene(), std::string("@") + name)->get<Counter>()->taps, 0) << name;
  // A tap that lands on what the object holds (its caption) reaches it.
  std::ostringstream out, err;
  // The caption has no button of its own, so the tap goes up to "Open", which is renamed
  // "tapped1". The second line finds it by that name, and would fail if the first tap had been
  // lost; its own tap lands on the caption too, which covers the middle of "Open".
  EXPECT_EQ(engine::ScriptRunner(engine::parseScript("tap @Open/Caption\ntap @tapped1\n", "t.script"), "t.script")
                .run(world.runtime(), out, err),
            0)
      << err.str();
}

// Numbers too small for a double read as nothing: the run waits no time, drags no distance.
TEST_F(ScriptTest, NumbersBelowADoublesReachReadAsZero) {
  // 1e-400 lies below the smallest double, about 4.9e-324. It counts as a valid zero, unlike the
  // 1e39 that the malformed lines below include.
  Outcome o = run("wait 1e-400\nexpect - time 0\ndrag #canvas/1 1e-400 0\n");
  EXPECT_EQ(o.code, 0) << o.err;
}

TEST_F(ScriptTest, QuitEndsTheRunThere) {
  // The line after `quit` could not pass, as the canvas is not called "nonsense", so a code of 0
  // means it was never reached.
  Outcome o = run("quit\nexpect #canvas name nonsense\n");
  EXPECT_EQ(o.code, 0);
}

TEST_F(ScriptTest, MalformedLinesAreErrorsNamingTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"wait 1\njump 3\n", "t.script:2"},
      {"wait\n", "t.script:1"},
      {"wait soon\n", "t.script:1"},
      {"frames -2\n", "t.script:1"},
      {"frames 99999999999999999999\n", "t.script:1"},
      {"frames 1e3\n", "t.script:1"},
      {"drag #canvas/1 1e39 0\n", "t.script:1"},
      {"\n\nexpect #canvas name\n", "t.script:3"},
      {"tap a b\n", "t.script:1"},
  };
  for (auto& [script, where] : cases) {
    try {
      engine::parseScript(script, "t.script");
      // Reached only when the parser accepted the line; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "parsed: " << script;
    } catch (const engine::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
    }
  }
}

// Values with commas are compared number by number: 100.004 and -199.996 are each 0.004 off and
// match, while -199.9 is 0.1 off and does not. Lists of different length never match, and text
// must agree in case too.
TEST(PropertyMatch, NumbersMatchWithinAHundredthTextExactly) {
  EXPECT_TRUE(engine::propertyMatches("1.0", "1"));
  EXPECT_TRUE(engine::propertyMatches("100,-200", "100.004,-199.996"));
  EXPECT_FALSE(engine::propertyMatches("100,-200", "100,-199.9"));
  EXPECT_FALSE(engine::propertyMatches("100,-200", "100"));
  EXPECT_FALSE(engine::propertyMatches("Knob", "knob"));
}

TEST(RandomTest, SameSeedSameNumbersAndRangesHoldTheirEnds) {
  engine::Random a(42), b(42);
  bool sawLo = false, sawTop = false;
  // Both generators must draw in the same order, integer then float, to stay in step. The integer
  // range leaves its upper end out, so (3, 7) gives 3 to 6, while the float check allows the upper
  // end itself.
  for (int i = 0; i < 2000; ++i) {
    int n = a.range(3, 7);
    EXPECT_EQ(n, b.range(3, 7));
    EXPECT_GE(n, 3);
    EXPECT_LT(n, 7);
    sawLo |= n == 3;
    sawTop |= n == 6;
    float f = a.range(1.5f, 10.0f);
    EXPECT_EQ(f, b.range(1.5f, 10.0f));
    EXPECT_GE(f, 1.5f);
    EXPECT_LE(f, 10.0f);
  }
  EXPECT_TRUE(sawLo && sawTop);
  // An empty integer range gives its lower end.
  EXPECT_EQ(a.range(5, 5), 5);
  // Fixed numbers for a fixed seed: the same on every platform.
  engine::Random c(7);
  std::vector<int> first;
  first.reserve(5);
  for (int i = 0; i < 5; ++i) first.push_back(c.range(0, 1000));
  // Reseeding takes the generator back to its start, so the same five numbers come again.
  c.reseed(7);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.range(0, 1000), first[i]);
}

}  // namespace

namespace {

// A scroll view holding a button: a drag moves the content and clicks nothing; a small wobble is a tap.
constexpr const char* kScroller = R"({
  "name": "root", "rect": { "size": [1200, 1920] },
  "children": [
    { "name": "View", "rect": { "size": [600, 600] }, "components": [ { "type": "ScrollView" } ],
      "children": [
        { "name": "Content", "rect": { "size": [600, 1800] }, "position": [0, -600],
          "children": [
            { "name": "Knob", "rect": { "size": [300, 300] }, "position": [0, 600],
              "components": [ { "type": "Counter" },
                              { "type": "Button", "onClick": [ { "target": "View/Content/Knob", "call": "Counter.tapped" } ] } ] } ] } ] } ]
})";

// Like `ScriptTest`, but on the scroller scene and with only the exit code kept. The type is again
// registered before the world that needs it.
class DragTest : public ::testing::Test {
 protected:
  bool registered_ = (engine::componentTypes().add<Counter>("Counter"), true);
  TestWorld world_{Layouts{{"s", kScroller}}};

  int run(const std::string& text) {
    std::ostringstream out, err;
    return engine::ScriptRunner(engine::parseScript(text, "d.script"), "d.script").run(world_.runtime(), out, err);
  }
  engine::Object& content() { return *engine::selectObject(world_.scene(), "View/Content"); }
};

TEST_F(DragTest, ADragScrollsTheViewAndClicksNothing) {
  world_.frames(1);
  // The content starts with its top level with the view's: 1800 high and centred at -600, it
  // reaches up to 300, as does the 600 high view. That leaves 1200 units to scroll upwards, so a
  // drag of 200 is not cut short.
  float before = content().canvasPosition().y;
  ASSERT_EQ(run("drag View/Content/0 0 200\n"), 0);
  EXPECT_NEAR(content().canvasPosition().y - before, 200, 0.01);
  EXPECT_EQ(content().child(0)->get<Counter>()->taps, 0);
}

// A child's tap wobbles: up to 24 units it is still a tap, beyond them a drag.
TEST_F(DragTest, AMoveUpTo24UnitsIsStillATapAndOneBeyondIsADrag) {
  struct Case {
    const char* move;
    bool tap;
  };
  // The length of the move decides, not either axis alone: "16 17" is about 23.3 units long and
  // still a tap, while "18 18" is about 25.5 and a drag, though both its parts are below 24.
  for (const Case& c :
       {Case{"0 10", true}, Case{"0 23", true}, Case{"16 17", true}, Case{"0 25", false}, Case{"18 18", false}}) {
    SCOPED_TRACE(c.move);
    world_.frames(1);
    engine::Object& knob = *content().child(0);
    // All cases share one world, so the count keeps growing and each round compares with its own
    // start.
    int taps = knob.get<Counter>()->taps;
    float before = content().canvasPosition().y;
    ASSERT_EQ(run(std::string("drag View/Content/0 ") + c.move + "\n"), 0);
    EXPECT_EQ(knob.get<Counter>()->taps, taps + (c.tap ? 1 : 0));
    // Compared exactly on purpose: a tap may not shift the content at all, however slightly.
    EXPECT_EQ(content().canvasPosition().y != before, !c.tap);
    // Puts the content back after a drag, so that each case starts from the same place.
    content().setCanvasPosition({content().canvasPosition().x, before});
  }
}

// The one reading of object paths, which layouts and scripts share: digits are an index, anything else a
// name, so a step means the same wherever it is written.
TEST(ObjectPaths, LayoutsAndScriptsReadEveryStepAlike) {
  engine::Object scene;
  scene.setName("scene");
  // The parent takes ownership of the new object; the reference returned serves to compare
  // addresses in the cases below.
  auto child = [](engine::Object& parent, const std::string& name) -> engine::Object& {
    auto made = std::make_unique<engine::Object>();
    made->setName(name);
    return parent.addChild(std::move(made));
  };
  engine::Object& canvas = child(scene, "Canvas");
  canvas.setTag("canvas");
  engine::Object& first = child(canvas, "First");
  engine::Object& seven = child(canvas, "7");
  engine::Object& decimal = child(canvas, "1.5");
  engine::Object& plus = child(canvas, "+1");
  engine::Object& inner = child(first, "Inner");
  struct Case {
    std::string path;
    engine::Object* found;
  };
  // The canvas holds "First", "7", "1.5" and "+1" as children 0 to 3. Leading zeros are allowed
  // ("00" is 0) and empty steps are skipped, so doubled and trailing slashes change nothing. "-0"
  // and "1e0" are not all digits, so they are looked up as names and find nothing; an index too
  // large to hold finds nothing either.
  const std::vector<Case> cases = {
      {"Canvas/0", &first},          {"Canvas/00", &first},
      {"Canvas/0/0", &inner},        {"Canvas//First/Inner/", &inner},
      {"Canvas/1", &seven},          {"Canvas/7", nullptr},  // an index past the last, never the child named "7"
      {"Canvas/1.5", &decimal},                              // a name, not child 1
      {"Canvas/+1", &plus},          {"Canvas/1e0", nullptr},
      {"Canvas/-0", nullptr},        {"Canvas/99999999999999999999", nullptr},
      {"Canvas/Missing/0", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::objectAtPath(scene, c.path), c.found) << c.path;
    EXPECT_EQ(engine::selectObject(scene, c.path), c.found) << c.path;
    // Swaps the leading "Canvas" for its tag: "Canvas/0/0" becomes "#canvas/0/0". Every path in
    // the cases needs a slash, or `substr` would throw.
    const std::string fromTag = "#canvas" + c.path.substr(c.path.find('/'));
    EXPECT_EQ(engine::selectObject(scene, fromTag), c.found) << fromTag;
  }
  EXPECT_EQ(engine::selectObject(scene, "@Inner"), &inner);
  // Further steps may follow an "@" name, and are read from the object it found.
  EXPECT_EQ(engine::selectObject(scene, "@First/0"), &inner);
  // An empty path stays at the object it starts from, whereas an empty selector, or one of slashes
  // alone, selects nothing.
  EXPECT_EQ(engine::objectAtPath(scene, ""), &scene);
  EXPECT_EQ(engine::selectObject(scene, ""), nullptr);  // a selector names something
  EXPECT_EQ(engine::selectObject(scene, "//"), nullptr);
}

}  // namespace
