// The market's tab bars, one above the basket and one above the showcase: five press-and-hold buttons.
// While a button is held its spinner turns; its ring fills over 51 ticks (with a sound when it starts
// from empty) while the other rings drain, and once full the list below shows its tab. A released
// spinner finishes its turn; the ring goes on filling.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

#include <functional>
#include <vector>

namespace market {

class TabBar;

class TabButton : public engine::Behaviour {
 public:
  static constexpr float kDegreesPerTick = 7.2f;
  static constexpr float kFillPerTick = kDegreesPerTick / 360;

  int tab = 0;  // 0 to 4
  engine::ObjectRef ring;
  engine::ObjectRef icon;
  engine::ObjectRef spinner;
  engine::ObjectRef bar;

  void describe(engine::Members& m) override;
  void onStart() override;
  void fixedTick() override;
  bool wantsPointer() const override { return true; }
  void pointerDown(const engine::PointerEvent&) override;
  void pointerUp(const engine::PointerEvent&) override { released_ = true; }
  void pointerExit(const engine::PointerEvent&) override;
  void click(const engine::PointerEvent&) override;

  // The market shows or hides the selection: full for the tab its list shows.
  void setFill(float fill);
  float fill() const { return fill_; }
  void drain();
  float spinnerTurn() const { return turn_; }

 private:
  void turnSpinner();
  void fillStep();

  float fill_ = 0;
  float turn_ = 0;  // degrees into the spinner's current turn; 0 at rest
  bool released_ = false;
  bool held_ = false;
  bool filling_ = false;
  bool draining_ = false;
};

class TabBar : public engine::Behaviour {
 public:
  std::vector<engine::ObjectRef> buttons;  // tab 0 to 4
  // Told when a button's ring is full: the list shows that tab.
  std::function<void(int tab)> tabChosen;

  void describe(engine::Members& m) override;

  void pressed(int tab);
  void select(int tab);
  TabButton* button(int tab) const;
};

}  // namespace market
