// A full column of the reward wheel turning into its packet: a pizza that shows only that column spins
// five turns along a short V-shaped path, becomes the packet's picture halfway, and at its end grants the
// packet, clears the column and tells the screen (`content::PacketGranted`). Sent off with a counter, the
// packet then flies there, shrinking, and is gone. While it spins it takes the taps on it, which do
// nothing; the flying packet takes none, so what lies under it (the market button it flies to) does.
//
// The template "Prefabs/PacketSpin" is a pizza ("Prefabs/Pizza") that binds its slices, their holder, the
// board under them and the packet picture; the wheel places it where it stands and sets it off.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

#include <vector>

namespace market {

class PacketSpin : public engine::Behaviour {
 public:
  static constexpr int kStartDegreesPerTick = 18;
  static constexpr float kStepRight = 0.00315f;  // of the parent's width, each tick of the slowest turns
  static constexpr float kStepDown = 0.00675f;   // of the parent's height

  std::vector<engine::ObjectRef> slices;
  engine::ObjectRef sliceHolder;
  engine::ObjectRef board;  // under the slices; the spin leaves it behind
  engine::ObjectRef packet;

  void describe(engine::Members& m) override;
  void onStart() override;
  void fixedTick() override;
  bool wantsPointer() const override { return spinning(); }
  bool catchesPointer() const override { return spinning(); }

  static constexpr int kFlightTicks = 30;

  // The packet it turns into, 1 to 3, and where the packet flies once granted (none: it goes at once); it
  // does nothing until it has a type.
  void setOff(int packetType, engine::ObjectRef packetCounter = {}) {
    packetType_ = packetType;
    packetCounter_ = packetCounter;
  }
  int packetType() const { return packetType_; }
  bool spinning() const { return packetType_ != 0; }

 private:
  void moveAnchors(float right, float down);
  void grant();
  void fly();

  int packetType_ = 0;  // 0 before it is set off and once it has granted
  int degreesPerTick_ = kStartDegreesPerTick;
  int degreesThisTurn_ = 0;
  bool showsPacket_ = false;
  float stepDown_ = kStepDown;
  engine::ObjectRef packetCounter_;
  int flightTicks_ = -1;  // from 0 once granted, while it flies
  engine::Vec2 flightFrom_;
};

}  // namespace market
