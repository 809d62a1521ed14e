/*
 * Moves a panel a fixed canvas distance along its own down axis, then tests for arrival in its
 * parent's coordinates.
 */
#include "shared/slide_in.h"

#include <cmath>

namespace shared {

bool slideDownOneStep(engine::Object& panel) {
  engine::Transform2D toCanvas = panel.localToCanvas();
  engine::Vec2 down{-toCanvas.c, -toCanvas.d};
  float length = std::hypot(down.x, down.y);
  // Dividing by the length cancels the scale: at scale 2 the factor is 12.5 and the move still 25.
  // A panel scaled to zero has no direction and is not moved.
  if (length > 0) panel.setCanvasPosition(panel.canvasPosition() + down * (kSlideStep / length));
  if (panel.localPosition().y >= 0) return false;
  panel.setLocalPosition({0, 0, 0});
  return true;
}

}  // namespace shared
