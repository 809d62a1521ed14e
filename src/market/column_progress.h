// The result dialog's pizza: the four slices of the quiz's column, those earned in their colour and the
// others grey, so that a child sees without words how far the next packet is. The slice this round has
// just earned lights up with a pulse and a sound. The dialog is where the reward happens: a full column's
// packet spin sets off from this pizza, in front of the dialog, and its packet flies to the dialog's
// market button (`content::RewardStage`).
//
// It sits on an instance of "Prefabs/Pizza" and binds its slices (slice s is slot s).
#pragma once

#include "content/events.h"
#include "engine/core/sequence.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

#include <vector>

namespace market {

class ColumnProgress : public engine::Behaviour {
 public:
  static constexpr double kPulseSeconds = 0.5;
  static constexpr float kPulseGrowth = 0.35f;

  std::vector<engine::ObjectRef> slices;
  engine::ObjectRef packetCounter;  // where the packet flies

  void describe(engine::Members& m) override;
  void onLoad() override;
  void onStart() override;

  // The column shown, and the slot that lit up in it (-1 for none).
  int column() const { return column_; }
  int litSlot() const { return litSlot_; }

 private:
  void paint();
  engine::Sequence pulse(engine::ObjectRef slice);

  int column_ = 0;
  int litSlot_ = -1;
  content::Subscription slotEarned_;
  content::Subscription packetGranted_;
};

}  // namespace market
