/*
 * Advances game time once per frame, by frame count or wall time, and works out how many fixed
 * ticks are still owed.
 */
#include "engine/core/clock.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Clock::beginFrame(double wallSeconds) {
  ++frame_;
  double previous = time_;
  if (simulated_) {
    time_ = static_cast<double>(frame_) / kSimulatedFramesPerSecond;
  } else if (!started_) {
    time_ = 0;
  } else {
    // A stall of 2 seconds advances the time by only 0.1, which also limits the ticks that fall
    // due.
    time_ += std::clamp(wallSeconds - lastWall_, 0.0, 0.1);
  }
  lastWall_ = wallSeconds;
  delta_ = started_ ? time_ - previous : 0;
  started_ = true;
}

long long Clock::fixedTicksDue() const {
  // Integer arithmetic on the simulated clock keeps exactly 50 ticks per second.
  long long total = simulated_ ? frame_ * 50 / kSimulatedFramesPerSecond + 1
                               : static_cast<long long>(std::floor(time_ / kFixedDelta + 1e-9)) + 1;
  return std::max(0LL, total - fixedTicks_);
}

}  // namespace engine
