// The game's clock. Headless runs simulate it (60 frames and 50 fixed ticks per simulated second, exact);
// windowed runs follow the wall clock. Nothing else in the game reads time.
#pragma once

namespace engine {

class Clock {
 public:
  static constexpr double kFixedDelta = 0.02;
  static constexpr int kSimulatedFramesPerSecond = 60;

  explicit Clock(bool simulated) : simulated_(simulated) {}

  bool simulated() const { return simulated_; }
  double time() const { return time_; }
  double deltaTime() const { return delta_; }
  long long frameCount() const { return frame_; }
  long long fixedTicksDone() const { return fixedTicks_; }
  double fixedDeltaTime() const { return kFixedDelta; }

  // Starts the next frame: simulated, exactly 1/60 s later; otherwise `wallSeconds` since the start
  // (steps longer than a tenth of a second are cut, so a stall does not fast-forward the game).
  void beginFrame(double wallSeconds = 0);
  // Fixed ticks run at 0, 0.02, 0.04 ... s: those due by now and not yet run.
  long long fixedTicksDue() const;
  void fixedTickDone() { ++fixedTicks_; }

 private:
  bool simulated_;
  bool started_ = false;
  double time_ = 0;
  double delta_ = 0;
  double lastWall_ = 0;
  long long frame_ = -1;
  long long fixedTicks_ = 0;
};

}  // namespace engine
