// The bars around the canvas in a window of another shape than a phone's (taller, or wider): nothing of a
// screen is drawn into them and a press there does nothing, whatever waits beyond the canvas's edges (the
// exit dialog parked above the level screen, the bubbles that drift off the game screen).
#include "screen_run.h"

#include "engine/scene/input.h"
#include "support/letterbox.h"

#include <cmath>
#include <string>

namespace screentest {
namespace {

TEST(CanvasEdges, APressOnTheExitDialogParkedInTheBarAboveTheCanvasDoesNothing) {
  ScreenRun run({.scene = 2});
  run.runFor(3);
  run.showIn(450, 1000);
  run.frames(1);
  run.screen().pixel(0, 0);  // draws the frame, which sets the window's viewport
  // The dialog waits above the canvas; the lower part of its yes button is where the window shows the bar.
  const engine::Viewport& view = run.screen().viewport();
  const engine::Vec2 at = view.pixelsToCanvas({146, 12});
  ASSERT_LT(12, view.top);
  engine::Object* under = engine::Input::targetAt(run.scene(), at);
  ASSERT_TRUE(under && (under == &run.at("ExitDialog/Yes") || under->parent() == &run.at("ExitDialog/Yes")))
      << (under ? pathOf(*under) : "nothing") << " at " << at.x << "," << at.y;
  run.tapAt(at);
  run.runFor(1);
  EXPECT_FALSE(run.runtime().quitRequested());
  EXPECT_EQ(run.runtime().sceneIndex(), 2);
}

// For a person to look at too: screenshots/canvas-edges-SCREEN-WIDTHxHEIGHT.png.
TEST(CanvasEdges, TheBarsOfATallAndAWideWindowArePureBlack) {
  struct Shape {
    int width, height;
  };
  for (int scene : {2, 4}) {
    for (const Shape& shape : {Shape{450, 1000}, Shape{1000, 450}}) {
      const std::string name =
          std::to_string(scene) + "-" + std::to_string(shape.width) + "x" + std::to_string(shape.height);
      SCOPED_TRACE(name);
      ScreenRun run({.scene = scene});
      run.runFor(4);
      run.showIn(shape.width, shape.height);
      run.frames(1);
      run.screen().screenshot(testsupport::screenshotFolder() / ("canvas-edges-" + name + ".png"));
      testsupport::Inked inked = testsupport::inkedPixels(run.screen(), shape.width, shape.height, {1200, 1920});
      EXPECT_EQ(inked.inBars, 0) << "pixels drawn in the bars";
      EXPECT_GT(inked.onCanvas, shape.width * shape.height / 4) << "the canvas is not drawn";
    }
  }
}

}  // namespace
}  // namespace screentest
