/*
 * Does its work in fixed ticks and contacts. A concept picture turns its target upright step by
 * step and, once its tag marks it as freed, passes itself to the round's MainScript. The floor's
 * bounce sound follows countCollision, which the round sets below zero to mute it. The last two
 * classes wait for a flag, act once and clear it.
 */
#include "quiz/physics_helpers.h"

#include "engine/physics.h"
#include "engine/runtime.h"
#include "quiz/bubble_script.h"
#include "quiz/main_script.h"

#include <algorithm>
#include <cmath>

namespace quiz {
// The tilt is the distance from upright either way round, and a larger one gets a larger step: 200
// is 160 off and goes to 203.5, while 100 goes down to 98.
float straightenedPictureAngle(float z) {
  float tilt = z <= 180 ? z : 360 - z;
  float step = tilt > 150 ? 3.5f : tilt > 90 ? 2.0f : tilt > 45 ? 1.0f : 0.5f;
  return z <= 180 ? z - step : z + step;
}

void kavramScript::describe(engine::Members& m) {
  m.field("objectX", objectX);
  m.field("resettoZeroPosition", resettoZeroPosition);
  m.sequence("waitForLook", this, &kavramScript::waitForLook);
}

void kavramScript::onStart() {
  doit = true;
  start(waitForLook());
}

void kavramScript::fixedTick() {
  if (!doit) return;
  if (object().tag() == "silinecek") {
    // The tag changes before the hand-over starts, so the next tick does not find the picture
    // freed again.
    object().setTag("silinmeyecek");
    start(nextQuestion(engine::ObjectRef(&object())));
    return;
  }
  engine::Object* target = objectX.get();
  if (!target) return;
  if (resettoZeroPosition) {
    setScreenAngle(*target, 0);
    return;
  }
  float z = screenAngle(target->localRotation().z);
  if (z == 0 || !waitforLook) return;
  float angle = straightenedPictureAngle(z);
  // From 1.2 the step gives 0.7, which is set to exactly 0, and straightening then rests for two
  // seconds.
  if (std::fabs(angle) < 1) {
    waitforLook = false;
    start(waitForLook());
    angle = 0;
  }
  setScreenAngle(*target, angle);
}

engine::Sequence kavramScript::waitForLook() {
  co_await engine::wait(2);
  waitforLook = true;
  co_await engine::nextFrame();
}

engine::Sequence kavramScript::nextQuestion(engine::ObjectRef obj) {
  // Screens without a round (the language screen's choice bubbles free their pictures too) judge nothing.
  if (engine::Object* controller = engine::runtime().scene().findByTag("MainController"))
    if (auto* round = controller->get<MainScript>()) round->NextQuestion(obj.get());
  co_await engine::nextFrame();
}

void colliderScriptBottom::onStart() {
  countCollision = -1;
  audio = &engine::soundPlayerOf(object());
  audio->loop = false;
  audio->setVolume(0.333f);
  audio->playOnLoad = false;
  audio->clip = engine::soundClip("Sounds/sekme");
}

void colliderScriptBottom::onContact(engine::Object&) {
  if (countCollision < 0) return;
  // The volume uses the count before it is raised: 0.333, then 0.1665, then 0.111.
  audio->setVolume(0.333f / static_cast<float>(countCollision + 1));
  ++countCollision;
  audio->play();
}

void childCenterScript::describe(engine::Members& m) {
  m.field("objectX", objectX);
  m.sequence("resetPos", this, &childCenterScript::resetPos);
}

engine::Sequence childCenterScript::resetPos() {
  resetPosition = true;
  co_await engine::nextFrame();
}

void childCenterScript::fixedTick() {
  if (!resetPosition) return;
  engine::Object* watched = objectX.get();
  if (!watched || watched->localRotation().z != 0) return;
  // Cleared before the turn starts, so that one arming by resetPos gives one turn.
  resetPosition = false;
  if (engine::Object* bubbleBody = watched->parent())
    if (auto* bubble = bubbleBody->get<bubbleScript>()) bubble->startByName("turn_child");
}

void ColliderRegenarateObj::onStart() {
  // The lower bound of 1 gives a rectangle without a size a collider that still has an extent.
  firstwidth = std::max(object().size().x, 1.0f);
  firstheight = std::max(object().size().y, 1.0f);
}

void ColliderRegenarateObj::fixedTick() {
  if (!regenerate) return;
  regenerate = false;
  if (auto* collider = object().get<engine::BoxCollider>()) collider->size = {firstwidth, firstheight};
}

}  // namespace quiz
