// The concept token and the small helpers of the screens' physics: the floor that makes the token's
// bounces heard, the walls, the upright watch of a preset bubble, and the collider that fits its rectangle.
#pragma once

#include "content/process_state.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/sound.h"

namespace quiz {

// On the picture of every bubble. Once its bubble frees it (tag "silinecek") it hands itself to the round
// controller at its next fixed tick, exactly once, and meanwhile keeps `objectX` upright.
class kavramScript : public engine::Behaviour {
 public:
  engine::ObjectRef objectX;
  bool resettoZeroPosition = false;
  bool waitforLook = false;
  bool doit = false;

  void onStart() override;
  void fixedTick() override;
  void describe(engine::Members& m) override;

  engine::Sequence waitForLook();
  engine::Sequence nextQuestion(engine::ObjectRef obj);
};

// One straightening step of a tilted picture: the new angle for an angle z in [0, 360).
float straightenedPictureAngle(float z);

// The floor: after a pop, each contact plays the bounce softer than the one before (0.333 / (n + 1)).
class colliderScriptBottom : public engine::Behaviour, public state::colliderScriptBottom {
 public:
  engine::SoundPlayer* audio = nullptr;

  void onStart() override;
  void onContact(engine::Object& other) override;
};

// The walls act through their colliders alone.
class colliderScript : public engine::Behaviour {};

// Child 3 of a bubble body: once switched on, it waits until `objectX` stands exactly upright and then
// starts the bubble's turn.
class childCenterScript : public engine::Behaviour {
 public:
  engine::ObjectRef objectX;
  bool resetPosition = false;

  engine::Sequence resetPos();
  void fixedTick() override;
  void describe(engine::Members& m) override;
};

// Fixes its box collider, once, to the rectangle's size as it was on start.
class ColliderRegenarateObj : public engine::Behaviour {
 public:
  bool regenerate = true;
  float firstwidth = 0;
  float firstheight = 0;

  void onStart() override;
  void fixedTick() override;
};

}  // namespace quiz
