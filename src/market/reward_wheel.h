// The reward wheel, a pizza of twelve slices on the category and game screens: an earned slot shows its
// column's colour, an unearned one grey. A column whose four slots are all earned turns into a packet: the
// wheel sends off a `PacketSpin` from where it stands, or from the pizza of a dialog that shows the reward
// in front (`content::RewardStage`), and looks again once the packet is granted.
// A tap enlarges the wheel over a darkened screen; another, or the back key, shrinks it back.
//
// The template "Prefabs/pizzaPrefab" binds the slices of its pizza ("Prefabs/Pizza"; slice s is slot s)
// and the backdrop; each screen's instance brings its own animator with the clips that answer to
// "enlarge" and "shrink".
#pragma once

#include "content/events.h"
#include "content/rewards.h"
#include "engine/scene/component.h"
#include "engine/scene/layout.h"
#include "engine/scene/object.h"

#include <array>
#include <vector>

namespace market {

using EarnedSlots = std::array<bool, content::kWheelSlots>;

// Paints slice s in its column's colour when slot s is earned in the session's language, grey otherwise.
EarnedSlots paintSlots(const std::vector<engine::ObjectRef>& slices);

class RewardWheel : public engine::Behaviour {
 public:
  std::vector<engine::ObjectRef> slices;
  engine::ObjectRef backdrop;
  engine::TemplateRef spinTemplate;

  void describe(engine::Members& m) override;
  void onStart() override;
  void fixedTick() override;
  bool closeOnBack() override;

  // Repaints the slots and looks for a full column at the next fixed tick; asked twice before it, acts once.
  void refresh() { refreshAsked_ = true; }
  // Enlarges or shrinks the wheel (its button); nothing while the round's end locks the reward buttons.
  void toggleSize();

  bool enlarged() const { return enlarged_; }
  // A packet spin sent off by this wheel is still under way.
  bool spinRunning() const { return static_cast<bool>(spin_); }

 private:
  void lookAgain();
  void startSpin(int column);

  bool refreshAsked_ = false;
  bool enlarged_ = false;
  bool locked_ = false;
  engine::ObjectRef spin_;
  content::Subscription slotEarned_;
  content::Subscription packetGranted_;
  content::Subscription buttonsLock_;
  content::RewardStage stage_;
  content::Subscription staged_;
};

}  // namespace market
