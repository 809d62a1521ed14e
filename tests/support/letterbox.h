// The pixels of a headless screen drawn as a window of another shape than the canvas letterboxes it: how
// many in the bars around the canvas and how many on it are not black.
#pragma once

#include "engine/platform/headless.h"

namespace testsupport {

struct Inked {
  int inBars = 0;
  int onCanvas = 0;
};

// A pixel that the canvas's edge runs through counts as the canvas's.
inline Inked inkedPixels(engine::HeadlessPresenter& screen, int width, int height, engine::Vec2 canvasSize) {
  screen.pixel(0, 0);  // draws the frame, which places the canvas
  const engine::Viewport& view = screen.viewport();
  const float right = view.left + canvasSize.x * view.scale, bottom = view.top + canvasSize.y * view.scale;
  Inked inked;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float left = static_cast<float>(x), top = static_cast<float>(y);
      engine::HeadlessPresenter::Pixel p = screen.pixel(x, y);
      bool bar = left + 1 < view.left || left > right || top + 1 < view.top || top > bottom;
      (bar ? inked.inBars : inked.onCanvas) += p.r + p.g + p.b > 0 ? 1 : 0;
    }
  return inked;
}

}  // namespace testsupport
