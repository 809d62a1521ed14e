#include "market/reward_wheel.h"

#include "content/game_session.h"
#include "engine/interface/animator.h"
#include "engine/media/image.h"
#include "engine/media/sound.h"
#include "engine/scene/runtime.h"
#include "market/packet_spin.h"

namespace market {

EarnedSlots paintSlots(const std::vector<engine::ObjectRef>& slices) {
  const engine::Settings& settings = engine::runtime().settings();
  int language = content::session().place().language;
  EarnedSlots earned{};
  for (int s = 0; s < content::kWheelSlots; ++s) {
    auto slot = static_cast<std::size_t>(s);
    earned[slot] = content::slotEarned(settings, language, s);
    const engine::ObjectRef* slice = slot < slices.size() ? &slices[slot] : nullptr;
    if (auto* image = slice && *slice ? (*slice)->get<engine::Image>() : nullptr)
      image->color = earned[slot] ? content::columnColours()[slot % 3] : content::unearnedColour();
  }
  return earned;
}

void RewardWheel::describe(engine::Members& m) {
  m.required("slices", slices);
  m.required("backdrop", backdrop);
  m.required("spinTemplate", spinTemplate);
  m.operation("toggleSize", this, &RewardWheel::toggleSize);
}

// The wheel is painted before its first frame is drawn.
void RewardWheel::onStart() {
  slotEarned_ = content::subscribe<content::SlotEarned>([this](const content::SlotEarned&) { refresh(); });
  // Another column may be full too.
  packetGranted_ = content::subscribe<content::PacketGranted>([this](const content::PacketGranted&) {
    spin_ = {};
    refresh();
  });
  buttonsLock_ = content::subscribe<content::RewardButtonsLocked>(
      [this](const content::RewardButtonsLocked& lock) { locked_ = lock.locked; });
  staged_ = content::subscribe<content::RewardStage>([this](const content::RewardStage& stage) { stage_ = stage; });
  lookAgain();
}

void RewardWheel::fixedTick() {
  if (refreshAsked_) lookAgain();
}

void RewardWheel::lookAgain() {
  refreshAsked_ = false;
  EarnedSlots earned = paintSlots(slices);
  // While a spin is under way its column still reads as full.
  if (spinRunning()) return;
  for (int column = 0; column < content::kWheelColumns; ++column) {
    auto slots = content::columnSlots(column);
    if (std::all_of(slots.begin(), slots.end(), [&](int s) { return earned[static_cast<std::size_t>(s)]; })) {
      startSpin(column);
      return;
    }
  }
}

void RewardWheel::startSpin(int column) {
  engine::Object* parent = object().parent();
  if (!parent) return;
  engine::Object& copy = engine::runtime().instantiate(*spinTemplate.layout, *parent);
  auto* spin = copy.get<PacketSpin>();
  if (!spin) return;
  if (object().rect()) copy.setRect(*object().rect());
  if (engine::Object* front = stage_.pizza.get()) {
    // Where the child sees the reward: from the dialog's pizza, over the dialog.
    copy.setSize(front->size());
    copy.setCanvasPosition(front->canvasPosition());
  } else {
    // From where the wheel is, as large as it is now.
    copy.setAnchoredPosition(object().anchoredPosition());
    copy.setLocalScale(object().localScale());
  }
  spin->setOff(column + 1, stage_.packetCounter);
  spin_ = engine::ObjectRef(&copy);
  engine::soundPlayerOf(object()).playOneShot(engine::soundClip("Sounds/cark"));
}

void RewardWheel::toggleSize() {
  if (locked_) return;
  enlarged_ = !enlarged_;
  engine::setActive(backdrop, enlarged_);
  if (auto* animator = object().get<engine::Animator>()) animator->trigger(enlarged_ ? "enlarge" : "shrink");
  engine::SoundPlayer& player = engine::soundPlayerOf(object());
  player.setVolume(0.1f);
  player.playOneShot(engine::soundClip(enlarged_ ? "Sounds/oyuncarkigelis" : "Sounds/oyuncarkigidis"));
}

// As its button does: while the round's end locks it, the press goes on to what lies under it.
bool RewardWheel::closeOnBack() {
  if (!enlarged_ || locked_) return false;
  toggleSize();
  return true;
}

}  // namespace market
