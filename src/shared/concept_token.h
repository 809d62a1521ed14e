// The picture inside a bubble. Once its bubble has popped and freed it, it hands itself over (for judging,
// on the game screen) at its next fixed tick, exactly once. Meanwhile it keeps itself upright: a tilted
// picture rests two seconds, then turns back a little every tick until it stands, and rests again.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

#include <functional>

namespace shared {

class ConceptToken : public engine::Behaviour {
 public:
  // Held upright at every tick instead of turning back slowly.
  bool keepUpright = false;

  void describe(engine::Members& m) override;
  void onStart() override;
  void fixedTick() override;

  // Freed from its bubble: `handOver` (if any) gets the picture at its next fixed tick.
  void free(std::function<void(engine::Object&)> handOver);
  bool freed() const { return freed_; }
  bool handedOver() const { return handedOver_; }
  // Whether it is turning back now (it is not while it rests).
  bool straightening() const { return straightening_; }

 private:
  engine::Sequence rest();

  bool freed_ = false;
  bool handedOver_ = false;
  bool straightening_ = false;
  std::function<void(engine::Object&)> handOver_;
};

// One straightening step of a tilted picture: the new angle for an angle z in [0, 360).
float straightenedPictureAngle(float z);

}  // namespace shared
