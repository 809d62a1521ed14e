/*
 * Turns a tilted picture upright in fixed-tick steps, with two-second rests timed by a coroutine,
 * and hands a freed picture to its receiver. free only stores the callback; fixedTick makes the
 * handover and does no straightening in that tick.
 */
#include "shared/concept_token.h"

#include "shared/bubble.h"

#include <cmath>

namespace shared {

float straightenedPictureAngle(float z) {
  float tilt = z <= 180 ? z : 360 - z;
  // z = 100 steps by 2 to 98; z = 300 (tilt 60) steps by 1 to 301.
  float step = tilt > 150 ? 3.5f : tilt > 90 ? 2.0f : tilt > 45 ? 1.0f : 0.5f;
  return z <= 180 ? z - step : z + step;
}

void ConceptToken::describe(engine::Members& m) { m.field("keepUpright", keepUpright); }

void ConceptToken::onStart() { start(rest()); }

void ConceptToken::free(std::function<void(engine::Object&)> handOver) {
  freed_ = true;
  handOver_ = std::move(handOver);
}

void ConceptToken::fixedTick() {
  if (freed_ && !handedOver_) {
    handedOver_ = true;
    // The callback is moved out before the call, and the tick ends right after it, so nothing here
    // touches the picture if the receiver destroyed it.
    if (auto handOver = std::exchange(handOver_, nullptr)) handOver(object());
    return;
  }
  engine::Object& self = object();
  if (keepUpright) {
    setScreenAngle(self, 0);
    return;
  }
  float z = screenAngle(self.localRotation().z);
  if (z == 0 || !straightening_) return;
  float angle = straightenedPictureAngle(z);
  if (std::fabs(angle) < 1) {
    straightening_ = false;
    start(rest());
    angle = 0;
  }
  setScreenAngle(self, angle);
}

engine::Sequence ConceptToken::rest() {
  co_await engine::wait(2);
  straightening_ = true;
}

}  // namespace shared
