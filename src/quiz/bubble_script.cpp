/*
 * Carries a bubble from its entry to its removal by sequences that start one another.
 * startAnimationFromOut checks its list and starts startAnimation, which connects the tap and
 * triggers the entry. A tap on an answer or choice bubble frees its picture onto the canvas and
 * bursts the other bubbles; a decoration bubble bursts alone, by tap or by time. The flags in
 * MainScript are shared by all bubbles, while anyBubbleBlow and collisionDetect belong to one.
 * Objects are held by reference across waits and looked up again, as they may have gone meanwhile.
 */
#include "quiz/bubble_script.h"

#include "engine/animator.h"
#include "engine/button.h"
#include "engine/runtime.h"
#include "quiz/main_script.h"
#include "quiz/physics_helpers.h"

#include <cmath>
#include <stdexcept>

namespace quiz {
namespace {


// What the answer and choice bubbles' pop and the sweep touch may already be gone: a bubble destroyed in
// the same frame, a template without the expected child. Those steps are skipped, the removal follows.
engine::Animator* animatorOf(engine::Object* object) { return object ? object->get<engine::Animator>() : nullptr; }

engine::Button* buttonOf(engine::Object& body) {
  engine::Object* tapTarget = body.child(2);
  return tapTarget ? tapTarget->get<engine::Button>() : nullptr;
}

// How a freed token moves: hanging, rising or falling, by its category while the game screen is open.
float tokenGravityScale() {
  // A closed game screen, a missing category or another animation type gives the normal fall of 1.
  const auto* category = currentMainCategory();
  if (state::MainScript::isOpen && category) {
    if (category->categoryAnimationType == "stay") return 0;
    if (category->categoryAnimationType == "up") return -0.8f;
  }
  return 1;
}

}  // namespace

engine::Object* pictureOf(engine::Object* root) {
  engine::Object* body = root ? root->child(0) : nullptr;
  return body ? body->child(0) : nullptr;
}

// Kind 2 gives "start2_boy" for avatar 1 and "start2" for others; kind 10 is "start10" for every
// avatar, as the template has no boy trigger for it.
std::string entryTrigger(int kind, int avatarNumber) {
  bool boy = avatarNumber == 1 && kind != 10;
  return "start" + std::to_string(kind) + (boy ? "_boy" : "");
}

// A body 165 high pops at 0.5; from 231 upwards the limit of 0.7 holds.
float popVolume(float bodyHeight) { return std::min(bodyHeight / 330.0f, 0.7f); }

float screenAngle(float degrees) {
  // fmod keeps the sign of its input, so -30 stays -30 and needs the full turn added to become
  // 330, while 725 gives 5.
  float z = std::fmod(degrees, 360.0f);
  return z < 0 ? z + 360.0f : z;
}

void setScreenAngle(engine::Object& object, float degrees) {
  engine::Vec3 rotation = object.localRotation();
  rotation.z = degrees;
  object.setLocalRotation(rotation);
}

float straightenedBodyAngle(float z) {
  // The tilt is the shorter way back to upright, and the step shrinks as it gets smaller: 100 goes
  // down to 99, 200 (tilt 160) goes up to 201.5.
  float tilt = z <= 180 ? z : 360 - z;
  float step = tilt > 150 ? 1.5f : tilt > 90 ? 1.0f : tilt > 45 ? 0.5f : 0.25f;
  float angle = z <= 180 ? z - step : z + step;
  // Close to upright the angle snaps to 0 instead of swinging around it. From the other side it
  // may pass 360 first: 359.9 becomes 360.15, which screenAngle turns into 0.15 on the next tick,
  // and that snaps to 0.
  return std::fabs(angle) < 1 ? 0 : angle;
}

void bubbleScript::describe(engine::Members& m) {
  m.field("objectMain", objectMain);
  m.field("materialKavram", materialKavram);
  m.sequence("burn_child", this, &bubbleScript::burn_child);
  m.sequence("turn_child", this, &bubbleScript::turn_child);
}

engine::Object& bubbleScript::body() const { return objectMain ? *objectMain.get() : object(); }

engine::SoundPlayer& bubbleScript::soundPlayer() { return engine::soundPlayerOf(body()); }

void bubbleScript::setPopVolume() { soundPlayer().setVolume(popVolume(body().size().y)); }

void bubbleScript::startAnimationFromOut(const nlohmann::json& objects) {
  // The whole list is checked before anything starts. The time may be a whole number, but a range
  // written as 1.0 is refused.
  if (!objects.is_array() || objects.size() != 3 || !objects[0].is_number_integer() || !objects[1].is_number() ||
      !objects[2].is_number_integer())
    throw std::invalid_argument("startAnimationFromOut takes kind, time and range, got " + objects.dump());
  start(startAnimation(objects[0].get<int>(), objects[1].get<float>(), objects[2].get<int>()));
}

engine::Sequence bubbleScript::startAnimation(int i, float time, int range) {
  engine::Object& main = body();
  engine::Object* root = main.parent();
  engine::ObjectRef rootRef(root);
  engine::Random& random = engine::runtime().random();
  // True for kinds 0 and 10, whose tap frees the picture. The decoration kinds hide theirs and
  // also burst untouched, with a time of 0.01 somewhere between 1.51 and 10.01 seconds.
  if (i % 10 == 0) {
    if (root) root->setName("BubblePrefab_Main");
    if (auto* button = buttonOf(main))
      button->addListener([this, rootRef] { DestroyBubblewithoutKavram(rootRef.get()); });
  } else {
    if (engine::Object* picture = main.child(0)) picture->setActive(false);
    if (auto* button = buttonOf(main)) button->addListener([this, rootRef] { DestroyBubble(rootRef.get(), 0.01f); });
    start(DestroyBubblewithTime(rootRef, random.range(time + 1.5f, time + 10.0f)));
  }
  if (auto* animator = animatorOf(root)) animator->trigger(entryTrigger(i, MainScript::avatarNumber));
  co_await engine::wait(0.033);
  int x = random.range(-range - 4, range + 4);
  // Choice bubbles get a sideways force like the others, but their vertical force starts at 3
  // instead of 0.
  int base = i == 10 ? 3 : 0;
  int y = random.range(base, base + range);
  // Looked up again after the wait: the body the entry began with may be gone by now.
  if (auto* force = body().get<engine::ConstantForce>()) force->force = {static_cast<float>(x), static_cast<float>(y)};
  co_await engine::nextFrame();
}

void bubbleScript::DestroyBubblewithoutKavram(engine::Object* gameobject) {
  // The first accepted tap clears pressBubble for all bubbles, so further answers are ignored
  // until it is set again elsewhere.
  if (!MainScript::pressBubble || !gameobject) return;
  MainScript::pressBubble = false;
  MainScript::notBurnBubble = true;
  engine::Object* picture = pictureOf(gameobject);
  state::colliderScriptBottom::countCollision = 0;
  // The new name keeps this bubble out of the sweep below, which looks for "BubblePrefab". The
  // sweep would hide the picture and destroy the root after about 0.26 seconds, before the picture
  // is freed at about 0.35.
  gameobject->setName("sil");
  start(DestroyBubbleandKavramwithTime(engine::ObjectRef(picture), 0.1f));
  setPopVolume();
  soundPlayer().playOneShot(engine::soundClip("Sounds/balonpatlama"));
  MainScript::playsubcategorySound = false;
  engine::Object* canvas = engine::runtime().scene().findByTag("canvas");
  if (!canvas) return;
  for (std::size_t c = 0; c < canvas->childCount(); ++c) {
    engine::Object* child = canvas->child(c);
    if (child->name().find("BubblePrefab") != std::string::npos)
      start(DestroyBubblewithTime(engine::ObjectRef(child), 0.01f));
  }
}

void bubbleScript::DestroyBubble(engine::Object* gameobject, float time) {
  // Stops a second tap on the same bubble. The timed burst does not pass through here; if both
  // run, the later one finds the reference empty or removes what is left.
  if (anyBubbleBlow) return;
  anyBubbleBlow = true;
  start(DestroyBubblewithTime(engine::ObjectRef(gameobject), time));
}

engine::Sequence bubbleScript::DestroyBubblewithTime(engine::ObjectRef gameobject, float seconds) {
  co_await engine::wait(seconds);
  engine::Object* g = gameobject.get();
  if (!g) co_return;
  if (engine::Object* picture = pictureOf(g)) picture->setActive(false);
  if (auto* burst = animatorOf(g->child(0))) burst->trigger("start");
  setPopVolume();
  // body() is the bubble running this sequence, which during a sweep is the tapped one and not the
  // one being destroyed.
  engine::Object* grandparent = body().parent() ? body().parent()->parent() : nullptr;
  bool avatarHeld = grandparent && grandparent->name().find("avatar") != std::string::npos;
  if (body().localPosition().y < 2100 && (state::LevelControllerScript::playTopluBaloncuk || avatarHeld))
    soundPlayer().playOneShot(engine::soundClip("Sounds/balonpatlama"));
  // Leaves the burst time to be seen before the root goes.
  co_await engine::wait(0.25);
  if (engine::Object* gone = gameobject.get()) gone->destroy();
}

engine::Sequence bubbleScript::DestroyBubbleandKavramwithTime(engine::ObjectRef gameobjectF, float seconds) {
  engine::Object* picture = gameobjectF.get();
  if (!picture) co_return;
  // Taken now, because once the picture hangs on the canvas its parents no longer lead to the
  // bubble.
  engine::ObjectRef rootRef(picture->parent() ? picture->parent()->parent() : nullptr);
  if (auto* collider = picture->get<engine::BoxCollider>()) collider->enabled = true;
  co_await engine::wait(seconds);
  if (engine::Object* root = rootRef.get()) {
    if (auto* burst = animatorOf(root->child(0))) burst->trigger("start");
  }
  co_await engine::wait(0.25);
  picture = gameobjectF.get();
  engine::Object* canvas = engine::runtime().scene().findByTag("canvas");
  if (picture && canvas) {
    // Read before the parent changes and set again afterwards, so that the picture stays where it
    // was on the screen.
    engine::Vec2 place = picture->canvasPosition();
    picture->setParent(*canvas);
    picture->setCanvasPosition(place);
    picture->setTag("silinecek");
    auto& rigid = picture->add<engine::RigidBody>();
    rigid.material = materialKavram;
    // A "kavramTurn" picture is held completely still; the others move by their category but do
    // not turn.
    if (picture->name() == "kavramTurn") {
      rigid.freezeAll = true;
    } else {
      rigid.gravityScale = tokenGravityScale();
      rigid.freezeRotation = true;
    }
  }
  // Comes after the picture has moved out, as it would otherwise be destroyed with its bubble.
  if (engine::Object* root = rootRef.get()) root->destroy();
  co_await engine::nextFrame();
}

engine::Sequence bubbleScript::burn_child() {
  // Switches on the straightening in fixedTick; nothing in this class switches it off again.
  collisionDetect = true;
  if (auto* animator = animatorOf(&body())) animator->trigger("burn");
  co_await engine::wait(1);
  if (engine::Object* center = body().child(3))
    if (auto* watch = center->get<childCenterScript>()) watch->startByName("resetPos");
  co_await engine::nextFrame();
}

engine::Sequence bubbleScript::turn_child() {
  if (auto* animator = animatorOf(&body())) animator->trigger("turn_around");
  co_await engine::wait(1);
  if (auto* animator = animatorOf(&body())) animator->trigger("turn_continuous");
  // The button takes taps again once the one-second turn has passed into the continuous one.
  if (auto* button = buttonOf(object())) button->interactable = true;
  co_await engine::nextFrame();
}

void bubbleScript::fixedTick() {
  if (!collisionDetect) return;
  engine::Object& main = body();
  float z = screenAngle(main.localRotation().z);
  // An upright body needs no work, but the check goes on, so a later tilt is straightened too.
  if (z == 0) return;
  setScreenAngle(main, straightenedBodyAngle(z));
  if (engine::Object* center = main.child(3)) center->setLocalRotation(main.localRotation());
}

}  // namespace quiz
