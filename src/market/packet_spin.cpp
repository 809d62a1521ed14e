#include "market/packet_spin.h"

#include "content/events.h"
#include "content/game_session.h"
#include "content/rewards.h"
#include "engine/media/image.h"
#include "engine/scene/runtime.h"
#include "market/reward_wheel.h"

namespace market {

void PacketSpin::describe(engine::Members& m) {
  m.required("slices", slices);
  m.required("sliceHolder", sliceHolder);
  m.required("board", board);
  m.required("packet", packet);
}

// From its first frame it shows only its column, also where it sets off over a pizza that shows more.
void PacketSpin::onStart() {
  paintSlots(slices);
  engine::setActive(packet, false);
  engine::setActive(board, false);
  for (std::size_t k = 0; k < slices.size(); ++k)
    engine::setActive(slices[k], static_cast<int>(k % 3) + 1 == packetType_);
}

void PacketSpin::moveAnchors(float right, float down) {
  engine::Rect& rect = object().rectOrAdd();
  engine::Vec2 to{rect.anchorMin.x + right, rect.anchorMin.y - down};
  rect.anchorMin = to;
  rect.anchorMax = to;
}

// Five turns: 18 degrees a tick while drifting right and down, 24, 30 (it has become the packet by then),
// 24, and 18 again while drifting right and back up; 82 ticks in all.
void PacketSpin::fixedTick() {
  if (flightTicks_ >= 0) fly();
  if (packetType_ == 0) return;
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

void PacketSpin::grant() {
  int type = packetType_;
  // Done: should the frame hold another tick before it goes, it does nothing more.
  packetType_ = 0;
  if (packetCounter_) {
    flightTicks_ = 0;
    flightFrom_ = object().canvasPosition();
  } else {
    object().destroy();
  }
  content::grantPacket(engine::runtime().settings(), content::session().place().language, type - 1);
  content::publish(content::PacketGranted{type});
}

// Eased in and out, to the counter's middle, a third of its size at the end.
void PacketSpin::fly() {
  engine::Object* counter = packetCounter_.get();
  if (!counter || ++flightTicks_ >= kFlightTicks) {
    object().destroy();
    return;
  }
  float t = static_cast<float>(flightTicks_) / kFlightTicks;
  float eased = t * t * (3 - 2 * t);
  engine::Vec2 to = counter->canvasPosition();
  object().setCanvasPosition(
      {flightFrom_.x + (to.x - flightFrom_.x) * eased, flightFrom_.y + (to.y - flightFrom_.y) * eased});
  float scale = 1 - 0.66f * eased;
  object().setLocalScale({scale, scale, 1});
}

}  // namespace market
