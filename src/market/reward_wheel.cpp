#include "market/reward_wheel.h"

#include "content/game_session.h"
#include "content/rewards.h"
#include "engine/interface/animator.h"
#include "engine/media/image.h"
#include "engine/media/sound.h"
#include "engine/scene/runtime.h"

namespace market {

void RewardWheel::describe(engine::Members& m) {
  m.required("slices", slices);
  m.required("sliceHolder", sliceHolder);
  m.required("board", board);
  m.required("packet", packet);
  m.required("backdrop", backdrop);
  m.required("spinTemplate", spinTemplate);
  m.operation("toggleSize", this, &RewardWheel::toggleSize);
  m.operation("refresh", this, &RewardWheel::refresh);
}

// The wheel is painted before its first frame is drawn.
void RewardWheel::onStart() { lookAgain(); }

void RewardWheel::fixedTick() {
  if (refreshAsked_) lookAgain();
  spinStep();
}

void RewardWheel::lookAgain() {
  refreshAsked_ = false;
  repaint();
  // A spin only shows its column; and while one is under way its column still reads as full.
  if (isSpin() || spinRunning()) return;
  for (int column = 0; column < content::kWheelColumns; ++column) {
    auto slots = content::columnSlots(column);
    if (std::all_of(slots.begin(), slots.end(), [&](int s) { return earned_[static_cast<std::size_t>(s)]; })) {
      startSpin(column);
      return;
    }
  }
}

void RewardWheel::repaint() {
  const engine::Settings& settings = engine::runtime().settings();
  int language = content::session().place().language;
  for (int s = 0; s < content::kWheelSlots; ++s) {
    earned_[static_cast<std::size_t>(s)] = content::slotEarned(settings, language, s);
    const engine::ObjectRef* slice =
        static_cast<std::size_t>(s) < slices.size() ? &slices[static_cast<std::size_t>(s)] : nullptr;
    if (auto* image = slice && *slice ? (*slice)->get<engine::Image>() : nullptr)
      image->color = earned_[static_cast<std::size_t>(s)] ? content::columnColours()[static_cast<std::size_t>(s % 3)]
                                                          : content::unearnedColour();
  }
}

void RewardWheel::startSpin(int column) {
  engine::Object* parent = object().parent();
  if (!parent) return;
  engine::Object& copy = engine::runtime().instantiate(*spinTemplate.layout, *parent);
  auto* spin = copy.get<RewardWheel>();
  if (!spin) return;
  // It sets off from where the wheel is, as large as it is now.
  if (object().rect()) copy.setRect(*object().rect());
  copy.setAnchoredPosition(object().anchoredPosition());
  copy.setLocalScale(object().localScale());
  spin->packetType_ = column + 1;
  spin->origin_ = engine::ObjectRef(&object());
  spin_ = engine::ObjectRef(&copy);
  engine::soundPlayerOf(object()).playOneShot(engine::soundClip("Sounds/cark"));
}

void RewardWheel::prepareSpin() {
  engine::setActive(packet, false);
  engine::setActive(board, false);
  for (std::size_t k = 0; k < slices.size(); ++k)
    engine::setActive(slices[k], static_cast<int>(k % 3) + 1 == packetType_);
  prepared_ = true;
}

void RewardWheel::moveAnchors(float right, float down) {
  engine::Rect& rect = object().rectOrAdd();
  engine::Vec2 to{rect.anchorMin.x + right, rect.anchorMin.y - down};
  rect.anchorMin = to;
  rect.anchorMax = to;
}

// Five turns: 18 degrees a tick while drifting right and down, 24, 30 (it has become the packet by then),
// 24, and 18 again while drifting right and back up; 82 ticks in all.
void RewardWheel::spinStep() {
  if (!isSpin()) return;
  if (!prepared_) prepareSpin();
  int turning = degreesPerTick_;
  engine::Vec3 rotation = object().localRotation();
  rotation.z += static_cast<float>(turning);
  object().setLocalRotation(rotation);
  degreesThisTurn_ += turning;
  if (turning == kStartDegreesPerTick) moveAnchors(kStepRight, stepDown_);
  if (degreesThisTurn_ >= 360) {
    degreesThisTurn_ = 0;
    degreesPerTick_ += showsPacket_ ? -6 : 6;
  }
  if (!showsPacket_) {
    if (degreesPerTick_ < 30) return;
    showsPacket_ = true;
    stepDown_ = -stepDown_;
    engine::setPicture(packet.get(), "Sprites/packs/type" + std::to_string(packetType_));
    engine::setActive(packet, true);
    engine::setActive(sliceHolder, false);
  }
  if (degreesPerTick_ >= kStartDegreesPerTick) return;
  grant();
}

void RewardWheel::grant() {
  int column = packetType_ - 1;
  // Done: should the frame hold another tick before the copy goes, it does nothing more.
  packetType_ = 0;
  object().destroy();
  content::grantPacket(engine::runtime().settings(), content::session().place().language, column);
  // The wheel looks again: another column may be full too.
  if (auto* wheel = origin_ ? origin_->get<RewardWheel>() : nullptr) {
    wheel->spin_ = {};
    wheel->refresh();
  }
}

void RewardWheel::toggleSize() {
  if (isSpin() || content::session().rewardButtonsLocked) return;
  enlarged_ = !enlarged_;
  engine::setActive(backdrop, enlarged_);
  if (auto* animator = object().get<engine::Animator>()) animator->trigger(enlarged_ ? "enlarge" : "shrink");
  engine::SoundPlayer& player = engine::soundPlayerOf(object());
  player.setVolume(0.1f);
  player.playOneShot(engine::soundClip(enlarged_ ? "Sounds/oyuncarkigelis" : "Sounds/oyuncarkigidis"));
}

}  // namespace market
