// Layouts: fields and bindings set by the file, and loud, precise errors for anything broken.
#include "engine/scene/layout.h"
#include "engine/interface/button.h"
#include "engine/scene/runtime.h"
#include "engine/script/script.h"
#include "test_world.h"

#include <gtest/gtest.h>

namespace {

using enginetest::Layouts;
using enginetest::TestWorld;

// A list entry that groups the objects of one row, as the level screen's buttons with their labels.
struct Row {
  // `references` ties each JSON name to the reference it fills, so entries of a list can be read
  // and their paths resolved without a describe() of their own.
  engine::ObjectRef button;
  engine::ObjectRef label;
  static constexpr std::array references{engine::ReferenceMember<Row>{"button", &Row::button},
                                         engine::ReferenceMember<Row>{"label", &Row::label}};
};

// Has one field of each kind the tests set from a layout, and two operations that write down their
// calls. The fields start at zero or empty, so whatever else a test finds in them came from the
// layout.
class Target : public engine::Behaviour {
 public:
  std::vector<Row> rows;
  int count = 0;
  float speed = 0;
  std::string label;
  std::vector<int> ids;
  engine::ObjectRef other;
  engine::TemplateRef prefab;
  std::vector<std::string> calls;
  // Puts both arguments into one text, so bump(2, "tap") leaves "2:tap" and a lost or swapped
  // argument would show.
  void bump(int by, const std::string& why) { calls.push_back(std::to_string(by) + ":" + why); }
  void reset() { calls.push_back("reset"); }
  // The names given here are the only ones a layout may use for this type: a misspelt one is
  // refused, as the broken layouts below show. The operations are bound to `this`, so a click
  // reaches this very object and not another Target.
  void describe(engine::Members& m) override {
    m.field("count", count);
    m.field("speed", speed);
    m.field("label", label);
    m.field("ids", ids);
    m.field("other", other);
    m.field("prefab", prefab);
    m.field("rows", rows);
    m.operation("bump", this, &Target::bump);
    m.operation("reset", this, &Target::reset);
  }
};

// A behaviour that cannot work without the object its layout names.
class Watcher : public engine::Behaviour {
 public:
  engine::ObjectRef watched;
  // Declared as required, the member must be in the layout and must name an object that exists;
  // one declared with field() may be left out and then stays null.
  void describe(engine::Members& m) override { m.required("watched", watched); }
};

// Controller comes first but refers to objects under Panel, which stand later in the file, so its
// paths can only be resolved once those objects exist. A path step is a name or a child's index
// from zero: "Panel/1" is Second. The second row has no label on purpose.
constexpr const char* kGood = R"({
  "name": "root", "rect": { "size": [1200, 1920] },
  "children": [
    { "name": "Controller", "components": [ { "type": "Target", "count": 3, "speed": 2.5, "label": "hi",
        "ids": [4, 5], "other": "Panel/1", "prefab": "Prefabs/Thing",
        "rows": [ { "button": "Panel/Go", "label": "Panel/Second" }, { "button": "Panel" } ] } ] },
    { "name": "Panel", "rect": { "size": [400, 400] },
      "children": [
        { "name": "Go", "rect": { "size": [200, 100] },
          "components": [ { "type": "Button", "onClick": [
            { "target": "Controller", "call": "Target.bump", "args": [2, "tap"] },
            { "target": "Controller", "call": "Target.reset" } ] } ] },
        { "name": "Second" } ] }
  ]
})";

// The smallest template, there so that the "prefab" path in kGood names something that can be
// found.
constexpr const char* kThing = R"({"name":"thing"})";

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered before each test because the layouts name these types, and an unknown type is an
    // error when a world is built.
    engine::componentTypes().add<Target>("Target");
    engine::componentTypes().add<Watcher>("Watcher");
  }

  // The message of the LayoutError that loading `text` as a scene raises ("" when it loads).
  std::string errorOf(const std::string& text) {
    // Loading happens in the constructor, so the world need not outlive the try. Only a
    // LayoutError becomes a message; any other exception goes on to the test and fails it. The
    // scene is called "bad", which is where "bad.json" in the expected messages comes from.
    try {
      TestWorld world(Layouts{{"bad", text}}, Layouts{{"Prefabs/Thing", kThing}});
    } catch (const engine::LayoutError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(LayoutTest, FieldsAndReferencesComeFromTheLayout) {
  TestWorld world(Layouts{{"good", kGood}}, Layouts{{"Prefabs/Thing", kThing}});
  auto* target = world.scene().child(0)->get<Target>();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->count, 3);
  EXPECT_FLOAT_EQ(target->speed, 2.5f);
  EXPECT_EQ(target->label, "hi");
  EXPECT_EQ(target->ids, (std::vector<int>{4, 5}));
  // The reference is tested before it is followed, so one that was not resolved ends the test here
  // and not in a null access on the next line.
  ASSERT_TRUE(target->other);
  EXPECT_EQ(target->other->name(), "Second");
  ASSERT_TRUE(target->prefab);
  EXPECT_EQ(target->prefab.path, "Prefabs/Thing");
  ASSERT_EQ(target->rows.size(), 2u);
  EXPECT_EQ(target->rows[0].button->name(), "Go");
  EXPECT_EQ(target->rows[0].label->name(), "Second");
  EXPECT_EQ(target->rows[1].button->name(), "Panel");
  EXPECT_FALSE(target->rows[1].label) << "a member left out stays null";
}

TEST_F(LayoutTest, AClickCallsTheBoundOperationsWithTheirArguments) {
  TestWorld world(Layouts{{"good", kGood}}, Layouts{{"Prefabs/Thing", kThing}});
  auto* target = world.scene().child(0)->get<Target>();
  // One frame runs before the button's position is asked for and the pointer is used.
  world.frames(1);
  engine::Object* go = world.scene().child(1)->child(0);
  engine::Vec2 at = go->canvasPosition();
  // Down and up come in separate frames here and in the same frame in other tests; both count as a
  // click.
  world.runtime().input().queuePointer(engine::Input::PointerAction::Down, at);
  world.frames(1);
  world.runtime().input().queuePointer(engine::Input::PointerAction::Up, at);
  world.frames(1);
  // Both bindings of the one click run, in the order in which the layout lists them.
  EXPECT_EQ(target->calls, (std::vector<std::string>{"2:tap", "reset"}));

  // The same press again with the button switched off: the count stays at the two calls from
  // before.
  go->get<engine::Button>()->interactable = false;
  world.runtime().input().queuePointer(engine::Input::PointerAction::Down, at);
  world.runtime().input().queuePointer(engine::Input::PointerAction::Up, at);
  world.frames(1);
  EXPECT_EQ(target->calls.size(), 2u);
}

// A layout is read once and every tree is built from what was read: each tree gets the layout's values,
// whatever was done to the trees built before, and its references and bindings point into itself.
TEST_F(LayoutTest, EveryTreeBuiltFromALayoutIsItsOwnAndAsTheLayoutSays) {
  TestWorld world(Layouts{{"s", R"({"name":"root"})"}}, Layouts{{"Prefabs/Good", kGood}, {"Prefabs/Thing", kThing}});
  const engine::Layout& layout = world.runtime().resources().layout("Prefabs/Good");
  engine::Object& first = world.runtime().instantiate(layout, world.scene());
  auto* firstTarget = first.child(0)->get<Target>();
  // Changes a number, a text, a list and an object's name in the first tree, so the second would
  // show it if it were copied from the first or shared storage with it.
  firstTarget->count = 99;
  firstTarget->label = "changed";
  firstTarget->ids.push_back(6);
  first.child(1)->child(1)->setName("Renamed");

  engine::Object& second = world.runtime().instantiate(layout, world.scene());
  auto* target = second.child(0)->get<Target>();
  EXPECT_EQ(target->count, 3);
  EXPECT_EQ(target->label, "hi");
  EXPECT_EQ(target->ids, (std::vector<int>{4, 5}));
  EXPECT_EQ(target->prefab.path, "Prefabs/Thing");
  ASSERT_TRUE(target->other);
  // Compares addresses, not names: both trees contain an object at "Panel/1", and each reference
  // must lead to the one in its own tree.
  EXPECT_EQ(target->other.get(), second.child(1)->child(1));
  EXPECT_EQ(firstTarget->other.get(), first.child(1)->child(1));

  // Both trees were placed at the same spot, with their buttons on top of each other. Moving one
  // by 400 is enough to part buttons 200 wide, so each tap can reach only one of them.
  first.setLocalPosition({-400, 0, 0});
  world.frames(1);
  for (engine::Object* tree : {&first, &second}) {
    engine::Vec2 at = tree->child(1)->child(0)->canvasPosition();
    world.runtime().input().queuePointer(engine::Input::PointerAction::Down, at);
    world.runtime().input().queuePointer(engine::Input::PointerAction::Up, at);
    world.frames(1);
  }
  // Each target has exactly one click's calls, so neither tree's bindings led into the other.
  EXPECT_EQ(firstTarget->calls, (std::vector<std::string>{"2:tap", "reset"}));
  EXPECT_EQ(target->calls, (std::vector<std::string>{"2:tap", "reset"}));
}

TEST_F(LayoutTest, UpOnAnotherObjectIsNoClick) {
  TestWorld world(Layouts{{"good", kGood}}, Layouts{{"Prefabs/Thing", kThing}});
  auto* target = world.scene().child(0)->get<Target>();
  world.frames(1);
  engine::Vec2 on = world.scene().child(1)->child(0)->canvasPosition();
  world.runtime().input().queuePointer(engine::Input::PointerAction::Down, on);
  // Released 300 above or below the press on a button only 100 high, so the pointer has left it
  // and the press must not become a click.
  world.runtime().input().queuePointer(engine::Input::PointerAction::Up, on + engine::Vec2{0, 300});
  world.frames(1);
  EXPECT_TRUE(target->calls.empty());
}

TEST_F(LayoutTest, BrokenLayoutsNameFileObjectAndMember) {
  // A message must contain every text in `mentions`, in any order; what else it says is left open.
  struct Case {
    const char* layout;
    std::vector<std::string> mentions;
  };
  // Most cases break one thing on an object named A, so that the message can be checked for the
  // object, the type and member, and the offending word itself, misspellings included. Some faults
  // are in the JSON, some in names that do not exist, and some in the number or type of a call's
  // arguments. The index of twenty digits in the last case is too large for 64 bits and must be
  // reported as a path that leads nowhere, not end in a failed conversion.
  const std::vector<Case> cases = {
      {R"({"name":"root", "children": [ {"name": "A",)", {"bad.json", "not valid JSON"}},
      {R"({"name":"root","children":[{"name":"A","colour":"red"}]})", {"bad.json", "object A", "colour"}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Nope"}]}]})", {"bad.json", "object A", "Nope"}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Target","cuont":1}]}]})",
       {"object A", "Target", "cuont"}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Target","count":"three"}]}]})",
       {"object A", "Target.count", "whole number"}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Target","other":"Missing"}]}]})",
       {"object A", "Target.other", "Missing"}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Target","rows":[{"button":"","lable":""}]}]}]})",
       {"object A", "Target.rows", "lable"}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Target","rows":[{"button":"B"}]}]}]})",
       {"object A", "Target.rows", "no object at \"B\""}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Watcher"}]}]})",
       {"bad.json", "object A", "Watcher", "missing member \"watched\""}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Watcher","watched":"B"}]}]})",
       {"bad.json", "object A", "Watcher.watched", "no object at \"B\""}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Target","prefab":"Prefabs/None"}]}]})",
       {"object A", "Target.prefab", "Prefabs/None"}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Target"},
          {"type":"Button","onClick":[{"target":"A","call":"Target.jump"}]}]}]})",
       {"object A", "Button.onClick", "jump"}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Target"},
          {"type":"Button","onClick":[{"target":"A","call":"Target.bump","args":[1]}]}]}]})",
       {"object A", "Button.onClick", "bump", "2 argument"}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Target"},
          {"type":"Button","onClick":[{"target":"A","call":"Target.bump","args":["x","y"]}]}]}]})",
       {"object A", "bump", "wrong type"}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Target"},
          {"type":"Button","onClick":[{"target":5,"call":"Target.reset"}]}]}]})",
       {"object A", "Button.onClick", "expected a text"}},
      {R"({"name":"root","children":[{"name":"A","template":"Prefabs/Missing"}]})", {"object A", "Prefabs/Missing"}},
      {R"({"name":"root","position":[1e400,0]})", {"bad.json", "not valid JSON"}},
      {R"({"name":"root","children":[{"name":5}]})", {"bad.json", "name"}},
      {R"({"name":"root","children":[{"name":"A","components":[{"type":"Target","other":"0/99999999999999999999"}]}]})",
       {"object A", "Target.other", "no object at \"0/99999999999999999999\""}},
  };
  for (const Case& c : cases) {
    std::string message = errorOf(c.layout);
    // An empty message means that the layout loaded; the test stops and prints the layout that
    // should have been refused.
    ASSERT_FALSE(message.empty()) << c.layout;
    for (const std::string& part : c.mentions) EXPECT_NE(message.find(part), std::string::npos) << message;
  }
}

TEST_F(LayoutTest, ATemplateThatContainsItselfIsAnErrorNotARunaway) {
  try {
    // The scene uses the template, whose own child uses it again, so building it without a check
    // would never end.
    TestWorld world(Layouts{{"s", R"({"name":"root","children":[{"template":"Prefabs/Loop"}]})"}},
                    Layouts{{"Prefabs/Loop", R"({"name":"loop","children":[{"template":"Prefabs/Loop"}]})"}});
    // Reached when the world was built after all. An exception of another type is not caught here
    // and fails the test as well.
    FAIL() << "loaded";
  } catch (const engine::LayoutError& e) {
    EXPECT_NE(std::string(e.what()).find("Loop"), std::string::npos);
  }
}

// Objects within objects far beyond any layout's own depth would otherwise be read by recursion until the
// stack runs out.
TEST_F(LayoutTest, ALayoutNestedBeyondReasonIsAnErrorNotAStackOverflow) {
  // Every round opens an object and a list, so the text nests about 200,000 levels deep. All of it
  // is closed again, which makes it valid JSON: depth is the only thing to complain about.
  constexpr int kDepth = 100'000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += R"({"children":[)";
  text += "{}";
  for (int i = 0; i < kDepth; ++i) text += "]}";
  std::string message = errorOf(text);
  EXPECT_NE(message.find("bad.json"), std::string::npos) << message;
  EXPECT_NE(message.find("nested deeper"), std::string::npos) << message;
}

TEST_F(LayoutTest, NestedTemplateTakesTheOverrides) {
  // The child gives its own name, active state and position beside the template's path, and these
  // win over what the template says: "thing" becomes "mine".
  TestWorld world(Layouts{{"s", R"({"name":"root","children":[
      {"template":"Prefabs/Thing","name":"mine","active":false,"position":[10,20]}]})"}},
                  Layouts{{"Prefabs/Thing", kThing}});
  engine::Object* mine = world.scene().child(0);
  EXPECT_EQ(mine->name(), "mine");
  // Asks for the object's own state, which its parents do not influence.
  EXPECT_FALSE(mine->activeSelf());
  EXPECT_FLOAT_EQ(mine->localPosition().y, 20);
}

}  // namespace

namespace {

using enginetest::Layouts;
using enginetest::TestWorld;

// Outside the fixture, so it registers Target itself. Measured from the middle, the view reaches
// 200 up and down. `Shown` at 100 with a height of 100 covers 50 to 150 and lies inside; `Hidden`
// at 450 covers 400 to 500, which is inside the content, 600 each way, but outside the view.
TEST(PointerClipping, AScrollViewsEntryOutsideTheViewTakesNoTap) {
  engine::componentTypes().add<Target>("Target");
  TestWorld world(Layouts{{"s", R"({"name":"root","rect":{"size":[1200,1920]},"children":[
    {"name":"Controller","components":[{"type":"Target"}]},
    {"name":"View","rect":{"size":[400,400]},"components":[{"type":"ScrollView"}],"children":[
      {"name":"Content","rect":{"size":[400,1200]},"children":[
        {"name":"Shown","rect":{"size":[300,100]},"position":[0,100],"components":[
          {"type":"Button","onClick":[{"target":"Controller","call":"Target.reset"}]}]},
        {"name":"Hidden","rect":{"size":[300,100]},"position":[0,450],"components":[
          {"type":"Button","onClick":[{"target":"Controller","call":"Target.bump","args":[1,"hidden"]}]}]}]}]}]})"}});
  auto* target = world.scene().child(0)->get<Target>();
  world.frames(2);
  for (const char* name : {"Hidden", "Shown"}) {
    // "@" with a name finds the object at any depth, here two levels below the scene's children.
    // Its position is asked for just before the tap, so it is up to date.
    engine::Vec2 at = engine::selectObject(world.scene(), std::string("@") + name)->canvasPosition();
    world.runtime().input().queuePointer(engine::Input::PointerAction::Down, at);
    world.runtime().input().queuePointer(engine::Input::PointerAction::Up, at);
    world.frames(1);
  }
  // One "reset" proves two things: the tap on the entry outside the view did nothing, and taps do
  // work in this scene, without which an empty list would mean little.
  EXPECT_EQ(target->calls, (std::vector<std::string>{"reset"}));
}

}  // namespace
