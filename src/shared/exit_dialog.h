// The exit dialog: a panel that waits above the screen, slides down into the middle when opened and jumps
// back when closed. It asks in the current language whether to leave (or, in the market, whether to buy);
// its yes button's action belongs to the screen. While it is shown (sliding in or open), its backdrop, an
// object behind the panel that covers the screen, takes every tap that misses the panel.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace shared {

class ExitDialog : public engine::Behaviour {
 public:
  bool asksToBuy = false;
  engine::ObjectRef title;
  engine::ObjectRef yesLabel;
  engine::ObjectRef noLabel;
  engine::ObjectRef backdrop;

  void describe(engine::Members& m) override;
  void onStart() override;
  void fixedTick() override;

  void open();
  void close();
  // Closes it at once, even during its slide (where "no" lets it slide in again).
  void putAway();
  bool closeOnBack() override;

  bool sliding() const { return sliding_; }
  // Sliding in or open: its backdrop covers the screen.
  bool shown() const { return backdrop && backdrop->activeSelf(); }
  // Where it waits while closed.
  engine::Vec3 waitingPlace() const { return waitingPlace_; }

 private:
  engine::Vec3 waitingPlace_;
  bool sliding_ = false;
};

}  // namespace shared
