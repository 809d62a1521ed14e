// The reward wheel, a pizza of twelve slices on the category and game screens: an earned slot shows its
// column's colour, an unearned one grey. A column whose four slots are all earned turns into a packet: the
// wheel sends off a copy of itself that shows only that column, spins five turns along a short V-shaped
// path, becomes the packet's picture halfway, and at its end grants the packet and clears the column.
// A tap enlarges the wheel over a darkened screen; another shrinks it back.
//
// The template "Prefabs/pizzaPrefab" binds the slices (slice s is slot s), their holder, the packet
// picture and the backdrop; each screen's instance brings its own animator with the clips that answer to
// "enlarge" and "shrink".
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/layout.h"

#include <array>
#include <vector>

namespace market {

class RewardWheel : public engine::Behaviour {
 public:
  static constexpr int kStartDegreesPerTick = 18;
  static constexpr float kStepRight = 0.00315f;  // of the parent's width, each tick of the slowest turns
  static constexpr float kStepDown = 0.00675f;   // of the parent's height

  std::vector<engine::ObjectRef> slices;
  engine::ObjectRef sliceHolder;
  engine::ObjectRef board;  // under the slices; a spin leaves it behind
  engine::ObjectRef packet;
  engine::ObjectRef backdrop;
  engine::TemplateRef spinTemplate;

  void describe(engine::Members& m) override;
  void onStart() override;
  void fixedTick() override;

  // Repaints the slots and looks for a full column at the next fixed tick; asked twice before it, acts once.
  void refresh() { refreshAsked_ = true; }
  // Enlarges or shrinks the wheel (its button); nothing while the round's end locks the reward buttons.
  void toggleSize();

  bool enlarged() const { return enlarged_; }
  // A packet spin sent off by this wheel is still under way.
  bool spinRunning() const { return static_cast<bool>(spin_); }
  // This object is a packet spin, and the type of packet it grants (0 on a wheel).
  bool isSpin() const { return packetType_ > 0; }
  int packetType() const { return packetType_; }

 private:
  void lookAgain();
  void repaint();
  void startSpin(int column);
  void spinStep();
  void prepareSpin();
  void moveAnchors(float right, float down);
  void grant();

  bool refreshAsked_ = false;
  std::array<bool, 12> earned_{};
  bool enlarged_ = false;
  engine::ObjectRef spin_;    // the spin this wheel sent off
  engine::ObjectRef origin_;  // on a spin: the wheel that sent it off

  // A spin's course.
  int packetType_ = 0;  // 1 to 3 on a spin, 0 on a wheel
  int degreesPerTick_ = kStartDegreesPerTick;
  int degreesThisTurn_ = 0;
  bool prepared_ = false;
  bool showsPacket_ = false;
  float stepDown_ = kStepDown;
};

}  // namespace market
