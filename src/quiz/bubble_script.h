// Bubbles: the moving, poppable objects of every screen. A screen instantiates a bubble template and sets
// it going with startAnimationFromOut; the bubble then handles its entry, drift, taps, bursts and removal.
// Kinds: 0 answer bubble, 1 to 4 decoration bubbles, 10 choice bubble.
//
// Template layout: the root (name contains "BubblePrefab"; animator with the entry triggers start0..start4,
// start0_boy..start4_boy, start10) holds child 0, the body, which carries this behaviour, an animator with
// "start" (burst), "burn", "turn_around" and "turn_continuous", a rigid body and a constant force. The
// body's child 0 is the picture (image, box collider off until freed, kavramScript), child 2 the button
// and child 3 the childCenterScript.
#pragma once

#include "content/process_state.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/sound.h"

#include <nlohmann/json.hpp>

namespace quiz {

class bubbleScript : public engine::Behaviour {
 public:
  engine::ObjectRef objectMain;
  engine::PhysicsMaterial materialKavram;
  bool anyBubbleBlow = false;
  bool collisionDetect = false;

  // `objects`: kind (integer), time (seconds), range (integer), e.g. {0, 0.01, 1}. Throws
  // std::invalid_argument for a list of another form; the bubble does not start then.
  void startAnimationFromOut(const nlohmann::json& objects);
  engine::Sequence startAnimation(int i, float time, int range);

  void DestroyBubblewithoutKavram(engine::Object* gameobject);
  void DestroyBubble(engine::Object* gameobject, float time);
  void DestroyBubble(engine::Object* gameobject) { DestroyBubble(gameobject, 0.01f); }
  engine::Sequence DestroyBubblewithTime(engine::ObjectRef gameobject, float seconds);
  engine::Sequence DestroyBubbleandKavramwithTime(engine::ObjectRef gameobjectF, float seconds);
  engine::Sequence burn_child();
  engine::Sequence turn_child();

  void fixedTick() override;
  void describe(engine::Members& m) override;

 private:
  engine::Object& body() const;
  engine::SoundPlayer& soundPlayer();
  void setPopVolume();
};

// The picture of a bubble (child 0 of its body), given the bubble's root; null when there is none.
engine::Object* pictureOf(engine::Object* root);

// The entry trigger of a kind: "start" + kind, with "_boy" for the boy avatar except for choice bubbles.
std::string entryTrigger(int kind, int avatarNumber);
// Pop volume of a body this tall: height / 330, at most 0.7.
float popVolume(float bodyHeight);
// One straightening step of a tilted bubble body: the new angle for an angle z in [0, 360).
float straightenedBodyAngle(float z);
// An angle about the screen axis as 0 up to 360 degrees.
float screenAngle(float degrees);
// Turns the object to this angle about the screen axis, keeping its other two angles.
void setScreenAngle(engine::Object& object, float degrees);

}  // namespace quiz
