// What the headless presenter draws: colours at chosen pixels of small scenes, fills, draw order, turned
// objects hit where they are drawn, text, pictures that do not decode, the button's look, scroll views and
// lists. The 600 x 960 surface shows the 1200 x 1920 canvas at half size.
#include "engine/core/log.h"
#include "engine/interface/button.h"
#include "engine/interface/interface.h"
#include "engine/interface/list_layout.h"
#include "engine/interface/scroll_view.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "engine/media/picture.h"
#include "engine/platform/headless.h"
#include "engine/platform/platform.h"
#include "engine/scene/input.h"
#include "support/letterbox.h"
#include "test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using engine::HeadlessPresenter;
using engine::Object;
using enginetest::Layouts;
using enginetest::TestWorld;

const std::string kRedSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#ff0000"/></svg>)";

// A red disc drawn 10 units across: shown forty times as large, its edge must stay sharp.
const std::string kTinyDotSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="5" fill="#ff0000"/></svg>)";

std::string readFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A 4 x 2 PNG: the top row green on the left and blue on the right, the bottom row white.
std::string greenBlueOverWhitePng() {
  return readFile(std::string(BUBBLEQUIZ_TEST_DATA_DIR) + "/pictures/green_blue_over_white.png");
}

std::string canvasWith(const std::string& children) {
  return R"({"name": "drawn", "children": [{"name": "Canvas", "tag": "canvas", "rect": {"size": [1200, 1920]},
             "children": [)" +
         children + "]}]}";
}

// An object with a rectangle and components, as layout text.
std::string object(const std::string& name, const std::string& rect, const std::string& components,
                   const std::string& extra = "") {
  return R"({"name": ")" + name + R"(", "rect": )" + rect + R"(, "components": [)" + components + "]" + extra + "}";
}

std::string colourImage(const std::string& colour, const std::string& more = "") {
  return R"({"type": "Image", "color": ")" + colour + "\"" + more + "}";
}

class Drawing : public testing::Test {
 protected:
  // Shows a canvas with these children (scene 1, so that the pictures exist before it loads) and draws it.
  Object& show(const std::string& children) {
    world_ = std::make_unique<TestWorld>(Layouts{{"empty", "{}"}, {"drawn", canvasWith(children)}});
    world_->write("resources/Sprites/red.svg", kRedSvg);
    world_->write("resources/Sprites/greenBlue.png", greenBlueOverWhitePng());
    world_->write("resources/Sprites/dot.svg", kTinyDotSvg);
    engine::installPlatform(world_->runtime());
    world_->runtime().loadScene(1);
    world_->frames(2);  // the scene changes at the end of the first frame, and is laid out in the next
    return *world_->scene().findByTag("canvas");
  }
  void frames(int n) { world_->frames(n); }
  TestWorld& world() { return *world_; }
  HeadlessPresenter& screen() { return dynamic_cast<HeadlessPresenter&>(*world_->runtime().presenter()); }
  // The pixel that shows this canvas point.
  HeadlessPresenter::Pixel at(float x, float y) {
    return screen().pixel(static_cast<int>(std::floor((x + 600) / 2)), static_cast<int>(std::floor((960 - y) / 2)));
  }
  Object& named(const std::string& name) { return *world_->scene().findByName(name); }

  // For a person to look at: BUBBLEQUIZ_SHOTS=DIR keeps each test's last frame as DIR/TEST.png.
  void TearDown() override {
    const char* dir = std::getenv("BUBBLEQUIZ_SHOTS");
    if (!dir || !world_) return;
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    screen().screenshot(std::string(dir) + "/" + name + ".png");
  }

 private:
  std::unique_ptr<TestWorld> world_;
};

::testing::AssertionResult looksLike(HeadlessPresenter::Pixel p, int r, int g, int b) {
  if (std::abs(p.r - r) <= 10 && std::abs(p.g - g) <= 10 && std::abs(p.b - b) <= 10)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel is " << p.r << "," << p.g << "," << p.b << ", not " << r << "," << g
                                       << "," << b;
}

TEST_F(Drawing, AnImageFillsItsRectangleWithItsColourAndTheRestStaysBlack) {
  show(object("Square", R"({"size": [200, 200]})", colourImage("#ff8000")));
  EXPECT_TRUE(looksLike(at(0, 0), 255, 128, 0));
  EXPECT_TRUE(looksLike(at(90, -90), 255, 128, 0));
  EXPECT_TRUE(looksLike(at(120, 0), 0, 0, 0));
  EXPECT_TRUE(looksLike(at(0, -120), 0, 0, 0));
}

TEST_F(Drawing, ADrawingShownLargerThanItsOwnSizeStaysSharp) {
  show(object("Dot", R"({"size": [400, 400]})", R"({"type": "Image", "picture": "Sprites/dot"})"));
  // Five pixels inside the edge is solid red and five outside is the black behind it, all round.
  for (auto [x, y] : {std::pair{0.f, 188.f}, {188.f, 0.f}, {0.f, -188.f}, {133.f, 133.f}})
    EXPECT_TRUE(looksLike(at(x, y), 255, 0, 0)) << x << "," << y;
  for (auto [x, y] : {std::pair{0.f, 212.f}, {-212.f, 0.f}, {150.f, 150.f}})
    EXPECT_TRUE(looksLike(at(x, y), 0, 0, 0)) << x << "," << y;
}

TEST_F(Drawing, TheColourTintsThePictureAndItsAlphaBlendsOverWhatIsBelow) {
  show(object("White", R"({"size": [600, 600]})", colourImage("#ffffff")) + "," +
       object("Tinted", R"({"size": [200, 200]})",
              R"({"type": "Image", "picture": "Sprites/red", "color": [1, 1, 1, 0.5]})"));
  EXPECT_TRUE(looksLike(at(0, 0), 255, 128, 128));
  EXPECT_TRUE(looksLike(at(200, 0), 255, 255, 255));
}

TEST_F(Drawing, APictureIsDrawnTheRightWayUpAndKeepsItsProportionsWhenAsked) {
  show(object("Kept", R"({"size": [400, 400]})",
              R"({"type": "Image", "picture": "Sprites/greenBlue", "preserveAspect": true})"));
  EXPECT_TRUE(looksLike(at(-100, 50), 0, 255, 0));
  EXPECT_TRUE(looksLike(at(100, 50), 0, 0, 255));
  EXPECT_TRUE(looksLike(at(-100, -50), 255, 255, 255));
  // 4 by 2 in a square: bars above and below.
  EXPECT_TRUE(looksLike(at(0, 150), 0, 0, 0));
  EXPECT_TRUE(looksLike(at(0, -150), 0, 0, 0));
}

TEST_F(Drawing, TheLaterSiblingIsDrawnOnTopAndTakesThePointer) {
  Object& canvas =
      show(object("Below", R"({"size": [300, 300]})", colourImage("#ff0000")) + "," +
           object("Above", R"({"size": [300, 300]})", colourImage("#0000ff"), R"(, "position": [100, 0])"));
  EXPECT_TRUE(looksLike(at(20, 0), 0, 0, 255));
  EXPECT_TRUE(looksLike(at(-100, 0), 255, 0, 0));
  EXPECT_EQ(engine::Input::targetAt(canvas, {20, 0}), &named("Above"));

  named("Above").setSiblingIndex(0);
  frames(1);
  EXPECT_TRUE(looksLike(at(20, 0), 255, 0, 0));
  EXPECT_EQ(engine::Input::targetAt(canvas, {20, 0}), &named("Below"));
}

// Counts the clicks its object gets.
class Clicks : public engine::Behaviour {
 public:
  int count = 0;
  bool wantsPointer() const override { return true; }
  void click(const engine::PointerEvent&) override { ++count; }
};

// A window of another shape than the canvas letterboxes it. What lies beyond the canvas's edges (a dialog
// parked above the screen, a bubble drifting beside it) is cut at them: the bars stay pure black and a press
// there reaches nothing, while the part on the canvas is drawn and pressed as ever.
TEST_F(Drawing, NothingIsDrawnOrPressedInTheBarsAroundTheCanvas) {
  engine::componentTypes().add<Clicks>("Clicks");
  struct Shape {
    int width, height;
    engine::Vec2 inBar, onCanvas;  // two canvas points on the straddling object
  };
  for (const Shape& shape : {Shape{450, 1000, {0, 1100}, {0, 900}}, Shape{1000, 450, {800, 0}, {550, 0}}}) {
    SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
    const std::string straddling = R"({"type": "Image", "color": "#ff0000"}, {"type": "Clicks"})";
    show(object("Sky", R"({"size": [1200, 1920]})", colourImage("#ffffff")) + "," +
         object("Above", R"({"size": [600, 400]})", straddling, R"(, "position": [0, 1000])") + "," +
         object("Beside", R"({"size": [400, 400]})", straddling, R"(, "position": [700, 0])"));
    world().runtime().setPresenter(
        std::make_unique<HeadlessPresenter>(world().runtime().options().game, shape.width, shape.height));
    frames(1);
    testsupport::Inked inked = testsupport::inkedPixels(screen(), shape.width, shape.height, {1200, 1920});
    EXPECT_EQ(inked.inBars, 0) << "pixels drawn in the bars";
    EXPECT_GT(inked.onCanvas, shape.width * shape.height / 4) << "the canvas is not drawn";
    engine::Object& straddler = named(shape.width > shape.height ? "Beside" : "Above");
    for (engine::Vec2 at : {shape.inBar, shape.onCanvas}) {
      world().runtime().input().queuePointer(engine::Input::PointerAction::Down, at);
      world().runtime().input().queuePointer(engine::Input::PointerAction::Up, at);
      frames(1);
    }
    EXPECT_EQ(straddler.get<Clicks>()->count, 1) << "the press in the bar reached it, or the one on the canvas did not";
  }
}

TEST_F(Drawing, OnlyObjectsActiveInTheTreeAreDrawn) {
  show(object("Parent", R"({"size": [300, 300]})", colourImage("#00ff00"),
              R"(, "children": [)" + object("Child", R"({"size": [100, 100]})", colourImage("#ff0000")) + "]"));
  EXPECT_TRUE(looksLike(at(0, 0), 255, 0, 0));
  named("Child").setActive(false);
  frames(1);
  EXPECT_TRUE(looksLike(at(0, 0), 0, 255, 0));
  named("Parent").setActive(false);
  frames(1);
  EXPECT_TRUE(looksLike(at(0, 0), 0, 0, 0));
}

TEST_F(Drawing, ATurnedImageIsHitWhereItIsDrawn) {
  Object& canvas =
      show(object("Parent", R"({"size": [10, 10]})", "",
                  R"(, "rotation": 45, "children": [)" +
                      object("Bar", R"({"size": [400, 40]})", colourImage("#ffffff"), R"(, "rotation": 45)") + "]"));
  // Two turns of 45 degrees stand the bar upright.
  EXPECT_TRUE(looksLike(at(0, 150), 255, 255, 255));
  EXPECT_TRUE(looksLike(at(150, 0), 0, 0, 0));
  EXPECT_EQ(engine::Input::targetAt(canvas, {0, 150}), &named("Bar"));
  EXPECT_EQ(engine::Input::targetAt(canvas, {150, 0}), nullptr);
}

TEST_F(Drawing, ScaleFromTheTreeGrowsWhatIsDrawn) {
  show(object("Parent", R"({"size": [10, 10]})", "",
              R"(, "scale": 2, "children": [)" +
                  object("Square", R"({"size": [100, 100]})", colourImage("#ffffff"), R"(, "position": [50, 0])") +
                  "]"));
  // Centre at 100, half width 100.
  EXPECT_TRUE(looksLike(at(180, 0), 255, 255, 255));
  EXPECT_TRUE(looksLike(at(-10, 0), 0, 0, 0));
}

struct HorizontalCase {
  int origin;
  float filledX, emptyX;
};

void PrintTo(const HorizontalCase& c, std::ostream* out) { *out << "a quarter from origin " << c.origin; }

class HorizontalFill : public Drawing, public testing::WithParamInterface<HorizontalCase> {};

TEST_P(HorizontalFill, CutsTheBarAtTheFillAmountFromItsOrigin) {
  const HorizontalCase& c = GetParam();
  show(object("Bar", R"({"size": [400, 100]})",
              colourImage("#ffffff", R"(, "fillMethod": "horizontal", "fillAmount": 0.25, "fillOrigin": )" +
                                         std::to_string(c.origin))));
  EXPECT_TRUE(looksLike(at(c.filledX, 0), 255, 255, 255));
  EXPECT_TRUE(looksLike(at(c.emptyX, 0), 0, 0, 0));
  EXPECT_TRUE(looksLike(at(0, 0), 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Origins, HorizontalFill,
                         testing::Values(HorizontalCase{0, -120, -80}, HorizontalCase{1, 120, 80}));

struct RadialCase {
  int origin;
  bool clockwise;
  float amount;
  std::vector<std::pair<float, float>> filled, empty;  // directions from the centre
};

void PrintTo(const RadialCase& c, std::ostream* out) {
  *out << c.amount << " from origin " << c.origin << (c.clockwise ? " clockwise" : " anticlockwise");
}

class RadialFill : public Drawing, public testing::WithParamInterface<RadialCase> {};

TEST_P(RadialFill, FillsTheRingFromItsOriginRoundTheWayAsked) {
  const RadialCase& c = GetParam();
  show(object("Ring", R"({"size": [400, 400]})",
              colourImage("#ffffff", R"(, "fillMethod": "radial360", "fillAmount": )" + std::to_string(c.amount) +
                                         R"(, "fillOrigin": )" + std::to_string(c.origin) + R"(, "fillClockwise": )" +
                                         (c.clockwise ? "true" : "false"))));
  for (auto [x, y] : c.filled) EXPECT_TRUE(looksLike(at(x * 150, y * 150), 255, 255, 255)) << x << "," << y;
  for (auto [x, y] : c.empty) EXPECT_TRUE(looksLike(at(x * 150, y * 150), 0, 0, 0)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Slices, RadialFill,
    testing::Values(
        // From the top, a quarter clockwise: the top right.
        RadialCase{2, true, 0.25f, {{0.5f, 0.8f}, {0.8f, 0.5f}}, {{-0.5f, 0.8f}, {0.8f, -0.5f}}},
        // From the top, a quarter the other way: the top left.
        RadialCase{2, false, 0.25f, {{-0.5f, 0.8f}, {-0.8f, 0.5f}}, {{0.5f, 0.8f}, {-0.8f, -0.5f}}},
        // From the bottom, three quarters clockwise: all but the bottom right.
        RadialCase{0, true, 0.75f, {{-0.5f, -0.8f}, {-0.8f, 0.5f}, {0.5f, 0.8f}}, {{0.5f, -0.8f}, {0.8f, -0.5f}}},
        // From the right, a tenth clockwise: just below the right.
        RadialCase{1, true, 0.1f, {{0.9f, -0.2f}}, {{0.9f, 0.2f}, {0.2f, -0.9f}}},
        // Empty and full.
        RadialCase{2, true, 0.0f, {}, {{0.5f, 0.5f}, {-0.5f, -0.5f}}},
        RadialCase{2, true, 1.0f, {{0.5f, 0.5f}, {-0.5f, -0.5f}, {0.9f, 0.9f}}, {}}));

// Rows that have any light pixel in a band of the screen, topmost and lowest.
std::pair<int, int> inkedRows(HeadlessPresenter& screen, int left, int right, int top, int bottom) {
  int first = -1, last = -1;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (screen.pixel(x, y).r > 128) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

int inkedPixels(HeadlessPresenter& screen, int left, int right, int top, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += screen.pixel(x, y).r > 128;
  return count;
}

std::string label(const std::string& name, const std::string& text, const std::string& more = "") {
  return object(name, R"({"size": [1000, 300]})",
                R"({"type": "Label", "fontSize": 120, "color": "#ffffff", "text": ")" + text + "\"" + more + "}");
}

TEST_F(Drawing, ALabelDrawsItsTextInsideItsRectangle) {
  show(label("Title", "Merhaba"));
  // The rectangle is 500 x 150 pixels around the centre.
  int inside = inkedPixels(screen(), 50, 550, 405, 555);
  EXPECT_GT(inside, 500);
  EXPECT_EQ(inkedPixels(screen(), 0, 600, 0, 400) + inkedPixels(screen(), 0, 600, 560, 960), 0);
}

TEST_F(Drawing, TurkishLettersHaveTheirMarks) {
  // The cedilla reaches below the plain letter, the dot of the capital I above it.
  show(label("Plain", "s I", R"(, "verticalAlign": "top")") + "," +
       object("Marked", R"({"size": [1000, 300]})",
              R"({"type": "Label", "fontSize": 120, "color": "#ffffff", "text": "ş İ", "verticalAlign": "top"})",
              R"(, "position": [0, -600])"));
  auto plain = inkedRows(screen(), 50, 550, 405, 555);
  auto marked = inkedRows(screen(), 50, 550, 705, 855);
  ASSERT_GE(plain.first, 0);
  ASSERT_GE(marked.first, 0);
  EXPECT_LT(marked.first - 300, plain.first);
  EXPECT_GT(marked.second - 300, plain.second);
  for (const char* word : {"çğıöü", "äßéèñ"}) {
    named("Marked").get<engine::Label>()->text = word;
    frames(1);
    EXPECT_GT(inkedPixels(screen(), 50, 550, 705, 855), 300) << word;
  }
}

// Names of a served catalogue in scripts the game's font lacks, and emoji, draw their letters in their
// labels (the fonts' own test compares them with the box of a missing letter); one too long ends in "…".
TEST_F(Drawing, NamesInOtherScriptsAndEmojiDrawTheirLetters) {
  const std::vector<std::string> names = {"العربية",  "עברית",    "Русский",
                                          "Ελληνικά", "😀 Türkçe", std::string(3000, 'W')};
  std::string labels;
  for (std::size_t i = 0; i < names.size(); ++i)
    labels += (i ? "," : "") +
              object("Name" + std::to_string(i), R"({"size": [1000, 200]})",
                     R"({"type": "Label", "fontSize": 120, "color": "#ffffff", "text": ")" + names[i] + "\"}",
                     R"(, "position": [0, )" + std::to_string(800 - 300 * static_cast<int>(i)) + "]");
  show(labels);
  for (std::size_t i = 0; i < names.size(); ++i) {
    int top = 480 - 400 + 150 * static_cast<int>(i) - 50;
    EXPECT_GT(inkedPixels(screen(), 50, 550, top, top + 100), 300) << names[i];
  }
  const engine::TextLayout* cut = screen().textLayout(*named("Name5").get<engine::Label>());
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(cut->cut);
  EXPECT_TRUE(cut->lines.back().ends_with("…")) << cut->lines.back();
}

TEST_F(Drawing, ALabelFollowsItsAlignment) {
  show(label("Left", "ab", R"(, "align": "left")"));
  auto inkIn = [&](int left, int right) { return inkedPixels(screen(), left, right, 405, 555); };
  EXPECT_GT(inkIn(50, 200), 0);
  EXPECT_EQ(inkIn(400, 550), 0);
  named("Left").get<engine::Label>()->align = engine::HorizontalAlign::Right;
  frames(1);
  EXPECT_EQ(inkIn(50, 200), 0);
  EXPECT_GT(inkIn(400, 550), 0);
}

TEST_F(Drawing, BestFitShrinksALongLineIntoItsRectangleAndWrappingBreaksIt) {
  const std::string longText = "Bir iki üç dört beş altı yedi sekiz dokuz on";
  show(label("Shrunk", longText, R"(, "bestFit": true, "wrap": false)") + "," +
       object("Wrapped", R"({"size": [1000, 300]})",
              R"({"type": "Label", "fontSize": 60, "color": "#ffffff", "text": ")" + longText + R"("})",
              R"(, "position": [0, -600])"));
  auto outside = [&](int top, int bottom) {
    return inkedPixels(screen(), 0, 50, top, bottom) + inkedPixels(screen(), 550, 600, top, bottom);
  };
  EXPECT_EQ(outside(405, 555), 0);
  EXPECT_GT(inkedPixels(screen(), 50, 550, 405, 555), 300);
  EXPECT_EQ(outside(705, 855), 0);
  auto rows = inkedRows(screen(), 50, 550, 705, 855);
  EXPECT_GT(rows.second - rows.first, 45) << "one line of 30 pixel letters";

  named("Shrunk").get<engine::Label>()->bestFit = false;
  frames(1);
  EXPECT_GT(outside(405, 555), 0) << "the line at full size is wider than its rectangle";
}

TEST_F(Drawing, AnOutlineRingsEveryLetterInItsOwnColour) {
  show(label("Ringed", "Oo", R"(, "outlineWidth": 8, "outlineColor": "#ff0000")"));
  auto count = [&](auto&& test) {
    int n = 0;
    for (int y = 405; y < 555; ++y)
      for (int x = 50; x < 550; ++x) n += test(screen().pixel(x, y));
    return n;
  };
  auto red = [](HeadlessPresenter::Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; };
  auto white = [](HeadlessPresenter::Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  EXPECT_GT(count(red), 300) << "the ring";
  EXPECT_GT(count(white), 300) << "the letters on it";
  // The inside of the "O" is the background again, ringed in red: the ring hugs the letters, it is no plate.
  EXPECT_TRUE(looksLike(at(-46, 4), 0, 0, 0));

  named("Ringed").get<engine::Label>()->outlineWidth = 0;
  frames(1);
  EXPECT_EQ(count(red), 0);
}

TEST_F(Drawing, LabelsOfASizeGroupShareTheSizeTheLongestFits) {
  auto grouped = [](const std::string& name, const std::string& text, float y) {
    return object(
        name, R"({"size": [400, 150]})",
        R"({"type": "Label", "fontSize": 100, "minFontSize": 10, "bestFit": true, "sizeGroup": "quizzes", "text": ")" +
            text + R"("})",
        R"(, "position": [0, )" + std::to_string(y) + "]");
  };
  show(grouped("Short", "Obst", 300) + "," + grouped("Long", "Musikinstrumente", 0) + "," +
       object("Alone", R"({"size": [400, 150]})",
              R"({"type": "Label", "fontSize": 100, "minFontSize": 10, "bestFit": true, "text": "Obst"})",
              R"(, "position": [0, -300])"));
  auto sizeOf = [&](const std::string& name) { return screen().textLayout(*named(name).get<engine::Label>())->pixels; };
  EXPECT_LT(sizeOf("Long"), sizeOf("Alone"));
  EXPECT_EQ(sizeOf("Short"), sizeOf("Long"));
  EXPECT_EQ(screen().textLayout(*named("Long").get<engine::Label>())->lines,
            std::vector<std::string>{"Musikinstrumente"});

  // A member that is not shown does not hold the others down.
  named("Long").setActive(false);
  frames(1);
  EXPECT_EQ(sizeOf("Short"), sizeOf("Alone"));
}

TEST_F(Drawing, ABrokenPictureLeavesTheImageAsItWasAndLogsOneLine) {
  show(object("Shown", R"({"size": [200, 200]})", R"({"type": "Image", "picture": "Sprites/red"})"));
  auto& image = *named("Shown").get<engine::Image>();
  const std::string png = greenBlueOverWhitePng();
  struct Broken {
    std::string file, bytes;
  };
  for (const Broken& broken :
       {Broken{"cut.png", png.substr(0, png.size() / 2)}, Broken{"noise.png", "\x89PNG\r\n\x1a\nnot a picture at all"},
        Broken{"cut.svg", kRedSvg.substr(0, 40)},
        Broken{"empty.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"}}) {
    engine::log().clear();
    image.setPicture(engine::pictureFromBytes(broken.bytes, broken.file));
    frames(1);
    EXPECT_EQ(image.picture->name(), "red") << broken.file;
    EXPECT_TRUE(looksLike(at(0, 0), 255, 0, 0)) << broken.file;
    ASSERT_EQ(engine::log().lines().size(), 1u) << broken.file;
    EXPECT_NE(engine::log().lines()[0].find(broken.file), std::string::npos) << engine::log().lines()[0];
  }
}

TEST_F(Drawing, ADamagedPictureResourceIsLoggedOnceAndYieldsNothing) {
  show("");
  world().write("resources/Sprites/broken.svg", kRedSvg.substr(0, 40));
  engine::log().clear();
  EXPECT_EQ(engine::loadPicture(world().runtime().resources(), "Sprites/broken"), nullptr);
  EXPECT_EQ(engine::loadPicture(world().runtime().resources(), "Sprites/broken"), nullptr);
  ASSERT_EQ(engine::log().lines().size(), 1u);
  EXPECT_NE(engine::log().lines()[0].find("Sprites/broken"), std::string::npos);
  EXPECT_EQ(engine::loadPicture(world().runtime().resources(), "Sprites/missing"), nullptr);
  EXPECT_EQ(engine::log().lines().size(), 1u);
}

TEST_F(Drawing, PicturesAreNamedAfterTheirBaseNames) {
  show("");
  auto& resources = world().runtime().resources();
  auto loaded = engine::loadPicture(resources, "Sprites/greenBlue");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->name(), "greenBlue");
  EXPECT_EQ(loaded->width(), 4);
  EXPECT_EQ(loaded->height(), 2);
  EXPECT_EQ(engine::loadPicture(resources, "Sprites/greenBlue"), loaded);
  auto downloaded = engine::pictureFromBytes(greenBlueOverWhitePng(), "en_cat.animals.png");
  ASSERT_TRUE(downloaded);
  EXPECT_EQ(downloaded->name(), "en_cat");
}

TEST_F(Drawing, ALayoutNamingAMissingPictureDoesNotLoad) {
  TestWorld world(Layouts{{"empty", "{}"}});
  world.write("layouts/Prefabs/Wrong.json",
              object("Wrong", R"({"size": [10, 10]})", R"({"type": "Image", "picture": "Sprites/nothing"})"));
  try {
    world.runtime().resources().layout("Prefabs/Wrong").build(world.runtime().resources());
    FAIL() << "the layout loaded";
  } catch (const engine::LayoutError& e) {
    EXPECT_NE(std::string(e.what()).find("Sprites/nothing"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Image.picture"), std::string::npos) << e.what();
  }
}

// Loading a layout only looks at its pictures' first bytes: a picture whose body is broken is found out when
// it is first drawn, once, and draws nothing, while the pictures beside it draw as ever.
TEST_F(Drawing, PicturesAreDecodedWhenDrawnAndABrokenBodyIsFoundOutThen) {
  const std::string png = greenBlueOverWhitePng();
  const std::string cut = png.substr(0, png.size() - 20);
  {
    TestWorld world(Layouts{{"empty", "{}"}});
    world.write("resources/Sprites/cut.png", cut);
    world.write("layouts/Prefabs/Cut.json",
                object("Cut", R"({"size": [10, 10]})", R"({"type": "Image", "picture": "Sprites/cut"})"));
    engine::log().clear();
    auto& resources = world.runtime().resources();
    EXPECT_NO_THROW(resources.layout("Prefabs/Cut").build(resources));
    EXPECT_TRUE(engine::log().lines().empty()) << "loading the layout decoded its picture";
  }
  show(object("Cut", R"({"size": [400, 400]})", colourImage("#ffffff")) + "," +
       object("Red", R"({"size": [200, 200]})", R"({"type": "Image", "picture": "Sprites/red"})",
              R"(, "position": [400, 0])"));
  world().write("resources/Sprites/cut.png", cut);
  engine::log().clear();
  named("Cut").get<engine::Image>()->setPicture(engine::loadPicture(world().runtime().resources(), "Sprites/cut"));
  EXPECT_TRUE(engine::log().lines().empty()) << "loading the picture decoded it";
  frames(3);
  EXPECT_TRUE(looksLike(at(0, 0), 0, 0, 0)) << "a picture that does not decode draws nothing";
  EXPECT_TRUE(looksLike(at(400, 0), 255, 0, 0));
  ASSERT_EQ(engine::log().lines().size(), 1u);
  EXPECT_NE(engine::log().lines()[0].find("cut"), std::string::npos) << engine::log().lines()[0];
}

TEST_F(Drawing, AButtonLooksDarkerWhilePressedAndGreyWhenItCannotBeUsed) {
  show(object("Button", R"({"size": [300, 300]})", colourImage("#ffffff") + R"(, {"type": "Button"})"));
  EXPECT_TRUE(looksLike(at(0, 0), 255, 255, 255));
  world().runtime().input().queuePointer(engine::Input::PointerAction::Down, {0, 0});
  frames(1);
  EXPECT_TRUE(looksLike(at(0, 0), 199, 199, 199));
  world().runtime().input().queuePointer(engine::Input::PointerAction::Up, {0, 0});
  frames(1);
  EXPECT_TRUE(looksLike(at(0, 0), 255, 255, 255));
  named("Button").get<engine::Button>()->interactable = false;
  frames(1);
  EXPECT_TRUE(looksLike(at(0, 0), 99, 99, 99));
}

TEST_F(Drawing, AScrollViewShowsItsContentOnlyInsideItselfAndScrollsWithinIt) {
  std::string content = object(
      "Content", R"({"size": [400, 1200], "pivot": [0.5, 1]})", "",
      R"(, "children": [)" +
          object("Top", R"({"size": [400, 400], "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1]})",
                 colourImage("#ff0000")) +
          "," +
          object("Bottom", R"({"size": [400, 400], "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0]})",
                 colourImage("#0000ff")) +
          "]");
  show(object("View", R"({"size": [400, 400]})", R"({"type": "ScrollView", "vertical": true})",
              R"(, "children": [)" + content + "]"));
  // The content's top sits at the view's top; what hangs below the view is not drawn.
  EXPECT_TRUE(looksLike(at(0, 0), 255, 0, 0));
  EXPECT_TRUE(looksLike(at(0, -300), 0, 0, 0));

  auto& view = *named("View").get<engine::ScrollView>();
  view.drag({50, 800});  // sideways is switched off
  frames(1);
  EXPECT_TRUE(looksLike(at(0, 0), 0, 0, 255));
  EXPECT_FLOAT_EQ(named("Content").canvasPosition().x, 0);
  view.drag({0, 5000});  // never past the content's bottom edge
  frames(1);
  EXPECT_FLOAT_EQ(named("Content").canvasPosition().y, 1000);
  view.drag({0, -10000});
  frames(1);
  EXPECT_FLOAT_EQ(named("Content").canvasPosition().y, 200);
}

TEST_F(Drawing, AListLaysOutItsActiveChildrenAndFitsItsLength) {
  auto entry = [](const std::string& name) { return object(name, R"({"size": [100, 50]})", colourImage("#ffffff")); };
  show(object("List", R"({"size": [300, 10]})",
              R"({"type": "ListLayout", "spacing": 10, "padding": 20, "fitContent": true})",
              R"(, "children": [)" + entry("A") + "," + entry("B") + "," + entry("C") + "]"));
  Object& list = named("List");
  EXPECT_FLOAT_EQ(list.size().y, 20 + 50 + 10 + 50 + 10 + 50 + 20);
  // The column runs from the top: A's centre is padding and half its height below the list's top.
  float top = list.canvasPosition().y + list.size().y / 2;
  EXPECT_FLOAT_EQ(named("A").canvasPosition().y, top - 45);
  EXPECT_FLOAT_EQ(named("B").canvasPosition().y, top - 105);
  EXPECT_FLOAT_EQ(named("C").canvasPosition().y, top - 165);
  EXPECT_FLOAT_EQ(named("C").canvasPosition().x, 0);

  named("B").setActive(false);
  engine::arrangeInterface(world().scene());
  EXPECT_FLOAT_EQ(list.size().y, 20 + 50 + 10 + 50 + 20);
  EXPECT_FLOAT_EQ(named("C").canvasPosition().y, list.canvasPosition().y + list.size().y / 2 - 105);
}

TEST_F(Drawing, AScreenshotIsWhatWasDrawn) {
  show(object("Square", R"({"size": [200, 200]})", colourImage("#ff8000")));
  auto file = world().dir() / "shot.png";
  ASSERT_TRUE(screen().screenshot(file));
  auto shot = engine::pictureFromBytes(readFile(file.string()), "shot.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width(), 600);
  EXPECT_EQ(shot->height(), 960);
  const engine::Pixels pixels = shot->pixels();
  auto pixelOf = [&](int x, int y) { return pixels.rgba[(static_cast<std::size_t>(y) * 600 + x) * 4]; };
  EXPECT_EQ(pixelOf(300, 480), 255);
  EXPECT_EQ(pixelOf(10, 10), 0);
}

// The pixels of a screenshot of what the screen shows now.
engine::Pixels screenshotPixels(HeadlessPresenter& screen, const std::filesystem::path& file) {
  EXPECT_TRUE(screen.screenshot(file));
  auto shot = engine::pictureFromBytes(readFile(file.string()), "shot.png");
  return shot ? shot->pixels() : engine::Pixels{};
}

// A busy screen whose objects move, turn, grow, fade, fill, change their text, come and go: painted every
// frame only where it changed, it must end up as the same pixels as the same frame painted whole at once.
// Behind it a plain colour, or a tiny picture stretched over all of it, which SDL samples differently
// wherever a copy is cut.
class PaintedWhereItChanged : public Drawing, public testing::WithParamInterface<std::string> {};

TEST_P(PaintedWhereItChanged, IsTheFramePaintedWhole) {
  std::string busy =
      object("Back", R"({"size": [1200, 1920]})", GetParam()) + "," +
      object("Stretched", R"({"size": [600, 300]})", R"({"type": "Image", "picture": "Sprites/greenBlue"})",
             R"(, "position": [-100, 400])") +
      "," +
      object("Enlarged", R"({"size": [330, 330]})", R"({"type": "Image", "picture": "Sprites/dot"})",
             R"(, "position": [-150, 420])") +
      "," + object("Turning", R"({"size": [300, 300]})", R"({"type": "Image", "picture": "Sprites/red"})") + "," +
      object("Growing", R"({"size": [200, 200]})", R"({"type": "Image", "picture": "Sprites/dot"})") + "," +
      object("Plain", R"({"size": [250, 120]})", colourImage("#ffcc00")) + "," +
      object("Ring", R"({"size": [300, 300]})", colourImage("#ffffff", R"(, "fillMethod": "radial360")")) + "," +
      label("Words", "Bir") + "," +
      object(
          "View", R"({"size": [500, 500]})", R"({"type": "ScrollView", "vertical": true})",
          R"(, "children": [)" +
              object("Content", R"({"size": [500, 1500]})", colourImage("#3366ff"),
                     R"(, "children": [)" +
                         object("Inside", R"({"size": [200, 200]})", R"({"type": "Image", "picture": "Sprites/red"})") +
                         "]") +
              "]");
  // Finds see only active objects, and one of these comes and goes: they are found before anything moves.
  std::map<std::string, Object*> o;
  auto findThem = [&] {
    for (const char* name : {"Turning", "Growing", "Plain", "Ring", "Words", "View", "Content"})
      o[name] = world().scene().findByName(name);
  };
  auto move = [&](int frame) {
    float t = static_cast<float>(frame);
    o["Turning"]->setLocalPosition({-300 + t * 9, 500 - t * 4, 0});
    o["Turning"]->setLocalRotation({0, 0, t * 7});
    o["Growing"]->setLocalScale({1 + t * 0.05f, 1 + t * 0.05f, 1});
    o["Growing"]->setLocalPosition({250, -200 + t * 3, 0});
    o["Plain"]->setLocalPosition({-350, -600 + t * 11, 0});
    o["Ring"]->get<engine::Image>()->fillAmount = 0.05f * static_cast<float>(frame % 20);
    o["Ring"]->get<engine::Image>()->color.a = 1 - 0.02f * t;
    o["Ring"]->setLocalPosition({300, 600, 0});
    o["Words"]->get<engine::Label>()->text = frame % 10 < 5 ? "Bir" : "İki";
    o["Words"]->setLocalPosition({0, -800 + t * 2, 0});
    o["View"]->setLocalPosition({-250, -250, 0});
    o["Content"]->setLocalPosition({0, -500 + t * 13, 0});
    o["Plain"]->setActive(frame % 7 != 3);
  };
  constexpr int kFrames = 40;
  show(busy);
  findThem();
  screen().setDrawEveryFrame(true);
  for (int frame = 0; frame < kFrames; ++frame) {
    move(frame);
    frames(1);
  }
  engine::Pixels painted = screenshotPixels(screen(), world().dir() / "painted.png");

  show(busy);
  findThem();
  for (int frame = 0; frame < kFrames; ++frame) {
    move(frame);
    frames(1);
  }
  engine::Pixels whole = screenshotPixels(screen(), world().dir() / "whole.png");
  ASSERT_EQ(painted.rgba.size(), whole.rgba.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < whole.rgba.size(); ++i) differing += painted.rgba[i] != whole.rgba[i];
  EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(Backdrops, PaintedWhereItChanged,
                         testing::Values(colourImage("#204060"),
                                         R"({"type": "Image", "picture": "Sprites/greenBlue"})"));

// Labels that show what they, or other labels, showed a moment ago by the same rules are neither set in lines
// nor drawn again (a list's prices, an entry handed another item, a price shown again after a tab), and they
// look as they looked; a change of text, size or rectangle sets the text anew, and a text not shown for a
// few seconds is let go.
TEST_F(Drawing, ATextShownAMomentAgoIsNotSetInLinesAgain) {
  auto price = [](const std::string& name, int y) {
    return object(name, R"({"size": [360, 160]})",
                  R"({"type": "Label", "fontSize": 100, "bestFit": true, "minFontSize": 40, "color": "#ffffff",)"
                  R"( "text": "x 1"})",
                  R"(, "position": [0, )" + std::to_string(y) + "]");
  };
  show(price("A", 400) + "," + price("B", 0) + "," + price("C", -400));
  screen().setDrawEveryFrame(true);
  frames(1);
  EXPECT_EQ(screen().textsSet(), 1) << "three labels of one text and one rule share it";
  const engine::Pixels first = screenshotPixels(screen(), world().dir() / "first.png");

  auto labelOf = [&](const char* name) { return named(name).get<engine::Label>(); };
  struct Step {
    const char* what;
    std::function<void()> change;
    int newlySet;
  };
  const Step steps[] = {
      {"another text", [&] { labelOf("B")->text = "x 2"; }, 1},
      {"the text shown before", [&] { labelOf("B")->text = "x 1"; }, 0},
      {"a label hidden for a frame",
       [&] {
         Object& hidden = named("C");
         hidden.setActive(false), frames(1), hidden.setActive(true);
       },
       0},
      {"an entry handed the item another one showed", [&] { labelOf("A")->text = "x 2"; }, 0},
      {"back again", [&] { labelOf("A")->text = "x 1"; }, 0},
      {"another rectangle",
       [&] {
         named("C").setSize({300, 160});
       },
       1},
      {"another size", [&] { labelOf("B")->fontSize = 90; }, 1},
      {"both as they were",
       [&] {
         named("C").setSize({360, 160}), labelOf("B")->fontSize = 100;
       },
       0},
  };
  for (const Step& step : steps) {
    long long before = screen().textsSet();
    step.change();
    frames(1);
    EXPECT_EQ(screen().textsSet() - before, step.newlySet) << step.what;
  }
  const engine::Pixels again = screenshotPixels(screen(), world().dir() / "again.png");
  EXPECT_TRUE(first.rgba == again.rgba) << "the labels look as they looked";

  // Two seconds unshown, and a text is drawn anew when it comes back.
  labelOf("B")->text = "x 3";
  frames(1);
  labelOf("B")->text = "x 1";
  frames(130);
  long long before = screen().textsSet();
  labelOf("B")->text = "x 3";
  frames(1);
  EXPECT_EQ(screen().textsSet() - before, 1);
}

struct ViewportCase {
  int width, height;
  float scale, left, top;
  engine::Vec2 canvas{1200, 1920};
};

void PrintTo(const ViewportCase& c, std::ostream* out) {
  *out << "a canvas of " << c.canvas.x << " x " << c.canvas.y << " on " << c.width << " x " << c.height << " pixels";
}

class Letterbox : public testing::TestWithParam<ViewportCase> {};

TEST_P(Letterbox, TheCanvasFitsTheOutputCentredWithBars) {
  const ViewportCase& c = GetParam();
  auto v = engine::Viewport::fit(c.width, c.height, c.canvas);
  EXPECT_FLOAT_EQ(v.scale, c.scale);
  EXPECT_FLOAT_EQ(v.left, c.left);
  EXPECT_FLOAT_EQ(v.top, c.top);
  engine::Vec2 middle = v.pixelsToCanvas({static_cast<float>(c.width) / 2.0f, static_cast<float>(c.height) / 2.0f});
  EXPECT_NEAR(middle.x, 0, 1e-3);
  EXPECT_NEAR(middle.y, 0, 1e-3);
  engine::Vec2 topLeft = v.pixelsToCanvas({c.left, c.top});
  EXPECT_NEAR(topLeft.x, -c.canvas.x / 2, 1e-2);
  EXPECT_NEAR(topLeft.y, c.canvas.y / 2, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Outputs, Letterbox,
                         testing::Values(ViewportCase{600, 960, 0.5f, 0, 0},
                                         ViewportCase{1920, 1080, 0.5625f, 622.5f, 0},  // a landscape monitor
                                         ViewportCase{1080, 2400, 0.9f, 0, 336},        // a tall phone
                                         ViewportCase{
                                             1080, 2400, 1.35f, 0, 930, {800, 400}}));  // another game's canvas

}  // namespace
