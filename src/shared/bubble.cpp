/*
 * Runs a bubble from entry to removal. setOff fixes the kind and starts the entry sequence; from
 * then on tap leads either to an answer pop, which frees the picture and sweeps the group, or to a
 * lone burst. The timed steps are coroutines started on the bubble, and the objects they touch can
 * disappear during a wait, so references are looked up again afterwards. The preset bubbles take
 * another route: burstOpen sets flags that fixedTick reads to straighten the body and then start
 * the turn.
 */
#include "shared/bubble.h"

#include "engine/core/log.h"
#include "engine/interface/animator.h"
#include "engine/interface/button.h"
#include "engine/scene/fields.h"
#include "engine/scene/runtime.h"
#include "shared/concept_token.h"

#include <algorithm>
#include <cmath>

namespace shared {
namespace {

// What a pop or a sweep touches may already be gone: a bubble destroyed in the same frame. Those steps are
// skipped, the removal follows.
engine::Animator* animatorOf(const engine::ObjectRef& object) {
  return object ? object->get<engine::Animator>() : nullptr;
}

}  // namespace

// Decided by exclusion, so a kind added to the enum counts as a decoration until it is named here.
bool isDecoration(BubbleKind kind) { return kind != BubbleKind::Answer && kind != BubbleKind::Choice; }

BubbleKind decorationKind(int path) {
  // Path 0 becomes Decoration1 and path 7 Decoration4. The clamp keeps the cast from yielding
  // Answer or a number without a kind.
  return static_cast<BubbleKind>(
      std::clamp(path, static_cast<int>(BubbleKind::Decoration1), static_cast<int>(BubbleKind::Decoration4)));
}

Bubble* makeBubble(const engine::TemplateRef& bubbleTemplate, engine::Object& parent) {
  // An unset template gives null without a line in the log.
  if (!bubbleTemplate) return nullptr;
  engine::Object& made = engine::runtime().instantiate(*bubbleTemplate.layout, parent);
  if (auto* bubble = made.get<Bubble>()) return bubble;
  // One bubble less is nothing the child would miss.
  engine::log().warn("template " + bubbleTemplate.path + " has no Bubble on its root; no bubble made");
  made.destroy();
  return nullptr;
}

std::string entryTrigger(BubbleKind kind, content::Avatar avatar) {
  // Decoration3 gives "start3_boy" for the boy, while Choice gives "start10" for either avatar.
  bool boy = avatar == content::Avatar::Boy && kind != BubbleKind::Choice;
  return "start" + std::to_string(static_cast<int>(kind)) + (boy ? "_boy" : "");
}

// A body 165 tall pops at 0.5; from 231 upwards the limit of 0.7 holds.
float popVolume(float bodyHeight) { return std::min(bodyHeight / 330.0f, 0.7f); }

float screenAngle(float degrees) {
  // fmod keeps the sign of its input: 725 gives 5, but -30 stays -30 and needs the full turn added
  // to become 330.
  float z = std::fmod(degrees, 360.0f);
  return z < 0 ? z + 360.0f : z;
}

void setScreenAngle(engine::Object& object, float degrees) {
  engine::Vec3 rotation = object.localRotation();
  rotation.z = degrees;
  object.setLocalRotation(rotation);
}

float straightenedBodyAngle(float z) {
  float tilt = z <= 180 ? z : 360 - z;
  // The step shrinks as the body nears upright: z = 100 goes to 99, z = 300 (tilt 60) to 300.5. A
  // body at 90 needs 90 ticks down to 45 and 177 more to reach 0, the last one snapping 0.75 to 0.
  float step = tilt > 150 ? 1.5f : tilt > 90 ? 1.0f : tilt > 45 ? 0.5f : 0.25f;
  float angle = z <= 180 ? z - step : z + step;
  return std::fabs(angle) < 1 ? 0 : angle;
}

void Bubble::describe(engine::Members& m) {
  m.required("body", body);
  m.required("picture", picture);
  m.required("tapButton", tapButton);
  m.field("shell", shell);
  m.field("highlight", highlight);
  m.field("tokenMaterial", tokenMaterial);
  m.operation("tap", this, &Bubble::tap);
}

void Bubble::join(std::shared_ptr<BubbleGroup> group) {
  // The group is used before it is moved from, and must not be null. Joining another group later
  // does not take the bubble off this list.
  group->members.emplace_back(&object());
  group_ = std::move(group);
}

engine::SoundPlayer& Bubble::popSound() {
  // The body's height is read at each call, so the volume fits its present size. Without a body
  // the root plays, at volume 0.
  engine::SoundPlayer& player = engine::soundPlayerOf(body ? *body.get() : object());
  player.setVolume(popVolume(body ? body->size().y : 0));
  return player;
}

void Bubble::setOff(BubbleKind kind, float lifetime, int range) {
  // Set before the sequence starts, because enter dereferences kind_ unchecked.
  kind_ = kind;
  start(enter(lifetime, range));
}

engine::Sequence Bubble::enter(float lifetime, int range) {
  engine::Random& random = engine::runtime().random();
  if (isDecoration(*kind_)) {
    if (picture) picture->setActive(false);
    engine::setActive(shell, false);
    // This timer starts burstLater directly, past the burstStarted_ flag. With a lifetime of 7 it
    // fires after 8.5 to 17 seconds unless the bubble goes earlier.
    start(burstLater(engine::ObjectRef(&object()), random.range(lifetime + 1.5f, lifetime + 10.0f)));
  }
  if (auto* entry = object().get<engine::Animator>())
    entry->trigger(entryTrigger(*kind_, content::session().place().avatar));
  co_await engine::wait(0.033);
  int x = random.range(-range - 4, range + 4);
  // A range of 3 draws x between -7 and 7 and y between 0 and 3. The base of 3 lifts y to between
  // 3 and 6 for a choice bubble, so it has an upward push even at the lowest draw.
  int base = kind_ == BubbleKind::Choice ? 3 : 0;
  int y = random.range(base, base + range);
  // The body as it is after the wait: the one the entry began with may be gone by now.
  if (auto* force = body ? body->get<engine::ConstantForce>() : nullptr)
    force->force = {static_cast<float>(x), static_cast<float>(y)};
}

void Bubble::tap() {
  // Runs even before setOff; the missing kind ends the tap only after it.
  if (tapped) tapped();
  if (!kind_) return;
  if (!isDecoration(*kind_)) {
    popAsAnswer();
  } else {
    burst();
  }
}

void Bubble::burst() {
  // Repeated taps start one burst only.
  if (burstStarted_) return;
  burstStarted_ = true;
  start(burstLater(engine::ObjectRef(&object()), 0.01f));
}

void Bubble::showHighlight() { engine::setActive(highlight, true); }

void Bubble::popAsAnswer() {
  if (!group_ || !group_->popsOpen) return;
  // Closed before the callback runs, so a second bubble tapped in the same frame, or from within
  // the callback, is refused unless the callback reopens the group.
  group_->popsOpen = false;
  popped_ = true;
  // Comes before the sweep reads spared, so a bubble the screen spares in this callback stays up.
  if (group_->popped) group_->popped();
  start(freePicture(0.1f));
  popSound().playOneShot(engine::soundClip("Sounds/balonpatlama"));
  // The others are removed after about 0.26 seconds, this bubble after about 0.35. That order
  // matters, since the sweep's sequences run on this bubble and use its body for the sound.
  for (const engine::ObjectRef& other : group_->members)
    if (other && other.get() != &object() && other.get() != group_->spared.get()) start(burstLater(other, 0.01f));
}

// The reference is taken by value so that it lives in the coroutine's frame across the waits.
engine::Sequence Bubble::burstLater(engine::ObjectRef bubble, float seconds) {
  co_await engine::wait(seconds);
  Bubble* bursting = bubble ? bubble->get<Bubble>() : nullptr;
  if (!bursting) co_return;
  if (bursting->picture) bursting->picture->setActive(false);
  if (auto* burst = animatorOf(bursting->body)) burst->trigger("start");
  // The sound comes from this bubble, heard where this one is.
  engine::SoundPlayer& sound = popSound();
  if (body && body->localPosition().y < 2100 && content::session().bubbleSoundsOn)
    sound.playOneShot(engine::soundClip("Sounds/balonpatlama"));
  // Leaves time for the burst animation. The bubble may be removed by another route meanwhile,
  // hence the new lookup.
  co_await engine::wait(0.25);
  if (engine::Object* gone = bubble.get()) gone->destroy();
}

engine::Sequence Bubble::freePicture(float seconds) {
  engine::ObjectRef freed = picture;
  if (!freed) co_return;
  if (auto* collider = freed->get<engine::BoxCollider>()) collider->enabled = true;
  co_await engine::wait(seconds);
  if (auto* burst = animatorOf(body)) burst->trigger("start");
  co_await engine::wait(0.25);
  engine::Object* token = freed.get();
  // group_ is set here, because popAsAnswer, which starts this sequence, returns early without
  // one.
  engine::Object* parent = group_->tokenParent.get();
  if (token && parent) {
    // The canvas position is read under the old parent and restored under the new one, as changing
    // parents can shift the picture. All this precedes destroying the bubble, which would take a
    // picture still inside it along.
    engine::Vec2 place = token->canvasPosition();
    token->setParent(*parent);
    token->setCanvasPosition(place);
    // Only stores the callback. It runs in a later fixed tick, when the rigid body added below is
    // already in place.
    if (auto* handed = token->get<ConceptToken>()) handed->free(group_->tokenHandedOver);
    auto& rigid = token->add<engine::RigidBody>();
    rigid.material = tokenMaterial;
    if (group_->tokensStayPut) {
      rigid.freezeAll = true;
    } else {
      rigid.gravityScale = group_->tokenGravityScale;
      rigid.freezeRotation = true;
    }
  }
  object().destroy();
}

void Bubble::burstOpen() { start(openUp()); }

engine::Sequence Bubble::openUp() {
  straightening_ = true;
  if (auto* animator = animatorOf(body)) animator->trigger("burn");
  co_await engine::wait(1);
  // The turn is not started here: fixedTick does so once the body is upright too, so it waits for
  // both the second and the straightening.
  turnWhenUpright_ = true;
}

engine::Sequence Bubble::turn() {
  if (auto* animator = animatorOf(body)) animator->trigger("turn_around");
  co_await engine::wait(1);
  if (auto* animator = animatorOf(body)) animator->trigger("turn_continuous");
  if (auto* button = tapButton ? tapButton->get<engine::Button>() : nullptr) button->interactable = true;
}

void Bubble::fixedTick() {
  engine::Object* moving = body.get();
  if (!moving) return;
  if (straightening_) {
    float z = screenAngle(moving->localRotation().z);
    // The exact comparison with 0 works because the straightening step returns exactly 0 once the
    // angle falls below 1.
    if (z != 0) setScreenAngle(*moving, straightenedBodyAngle(z));
  }
  // The turn waits until the body stands exactly upright.
  if (turnWhenUpright_ && moving->localRotation().z == 0) {
    // Cleared first, so that later ticks do not start a second turn.
    turnWhenUpright_ = false;
    start(turn());
  }
}

}  // namespace shared

namespace engine {

void FieldCodec<shared::BubbleKind>::read(const LayoutValue& v, shared::BubbleKind& out, LoadContext&) {
  using shared::BubbleKind;
  // A new kind needs its word here as well as its enum entry, or layouts cannot name it.
  out = choiceFrom<BubbleKind>(v, {{"answer", BubbleKind::Answer},
                                   {"decoration1", BubbleKind::Decoration1},
                                   {"decoration2", BubbleKind::Decoration2},
                                   {"decoration3", BubbleKind::Decoration3},
                                   {"decoration4", BubbleKind::Decoration4},
                                   {"choice", BubbleKind::Choice}});
}

}  // namespace engine
