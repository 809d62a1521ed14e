#include "market/column_progress.h"

#include "content/game_session.h"
#include "content/rewards.h"
#include "engine/media/sound.h"
#include "engine/scene/runtime.h"
#include "market/reward_wheel.h"

#include <cmath>
#include <numbers>

namespace market {

void ColumnProgress::describe(engine::Members& m) {
  m.required("slices", slices);
  m.required("packetCounter", packetCounter);
}

// The round stores its slot right after it has made the dialog, so the dialog hears which slot that is.
void ColumnProgress::onLoad() {
  const content::Place& place = content::session().place();
  column_ = content::wheelSlotOf(place.level, place.quiz) % content::kWheelColumns;
  slotEarned_ = content::subscribe<content::SlotEarned>([this](const content::SlotEarned& earned) {
    litSlot_ = earned.slot;
    paint();
  });
  // The column is cleared once its packet is granted: the next one starts empty.
  packetGranted_ = content::subscribe<content::PacketGranted>([this](const content::PacketGranted&) { paint(); });
  content::publish(content::RewardStage{engine::ObjectRef(&object()), packetCounter});
}

void ColumnProgress::onStart() {
  paint();
  auto lit = static_cast<std::size_t>(litSlot_);
  if (litSlot_ < 0 || lit >= slices.size()) return;
  engine::soundPlayerOf(object()).playOneShot(engine::soundClip("Sounds/slot"));
  start(pulse(slices[lit]));
}

void ColumnProgress::paint() {
  paintSlots(slices);
  for (std::size_t k = 0; k < slices.size(); ++k)
    engine::setActive(slices[k], static_cast<int>(k) % content::kWheelColumns == column_);
}

// The slice grows and settles back, once.
engine::Sequence ColumnProgress::pulse(engine::ObjectRef slice) {
  const engine::Clock& clock = engine::runtime().clock();
  const double began = clock.time();
  while (clock.time() - began < kPulseSeconds) {
    double t = clock.time() - began;
    float growth = 1 + kPulseGrowth * static_cast<float>(std::sin(std::numbers::pi * t / kPulseSeconds));
    if (slice) slice->setLocalScale({growth, growth, 1});
    co_await engine::nextFrame();
  }
  if (slice) slice->setLocalScale({1, 1, 1});
}

}  // namespace market
