/*
 * Turns presses into a tab choice: the pointer handlers set flags, and fixedTick() does the
 * turning, filling and draining they ask for. A press also goes up to the bar, which drains the
 * other buttons, while the pressed ring fills and reports its tab through the bar's tabChosen.
 * select() sets the rings at once, without sound or report.
 */
#include "market/tab_bar.h"

#include "engine/media/image.h"
#include "engine/media/sound.h"

namespace market {

void TabButton::describe(engine::Members& m) {
  m.required("tab", tab);
  m.required("ring", ring);
  m.required("icon", icon);
  m.required("spinner", spinner);
  m.required("bar", bar);
}

void TabButton::onStart() {
  // Starts from the fill the layout gave the ring, because fixedTick() writes fill_ back to it.
  if (auto* image = ring ? ring->get<engine::Image>() : nullptr) fill_ = image->fillAmount;
}

void TabButton::pointerDown(const engine::PointerEvent&) {
  if (auto* tabs = bar ? bar->get<TabBar>() : nullptr) tabs->pressed(tab);
  released_ = false;
  held_ = true;
  filling_ = true;
  draining_ = false;
}

void TabButton::pointerExit(const engine::PointerEvent&) {
  released_ = true;
  held_ = false;
}

void TabButton::click(const engine::PointerEvent&) {
  released_ = true;
  held_ = false;
  filling_ = true;
  draining_ = false;
}

void TabButton::setFill(float fill) {
  fill_ = fill;
  if (auto* image = ring ? ring->get<engine::Image>() : nullptr) image->fillAmount = fill_;
}

void TabButton::drain() {
  draining_ = true;
  filling_ = false;
}

void TabButton::turnSpinner() {
  // Restarts at exactly 0 and drops any remainder, since fixedTick() knows a spinner at rest by
  // turn_ == 0.
  turn_ = turn_ + kDegreesPerTick >= 360 ? 0 : turn_ + kDegreesPerTick;
  if (!spinner) return;
  engine::Vec3 rotation = spinner->localRotation();
  rotation.z += kDegreesPerTick;
  spinner->setLocalRotation(rotation);
}

void TabButton::fixedTick() {
  if (released_ && turn_ == 0) {
    // The spinner has come to rest: this tick leaves the ring alone.
    released_ = false;
    return;
  }
  if (released_ || held_) turnSpinner();
  fillStep();
  setFill(fill_);
}

void TabButton::fillStep() {
  if (filling_) {
    // A ring that is already full does not report its tab again when pressed.
    if (fill_ == 1) return;
    if (fill_ == 0) engine::soundPlayerOf(object()).playOneShot(engine::soundClip("Sounds/temsiliurun"));
    fill_ += kFillPerTick;
    // Steps of 0.02 need not land on 1, so the value is clamped; the test for a full ring compares
    // exactly.
    if (fill_ > 1) {
      fill_ = 1;
      filling_ = false;
      if (auto* tabs = bar ? bar->get<TabBar>() : nullptr; tabs && tabs->tabChosen) tabs->tabChosen(tab);
    }
    return;
  }
  if (!draining_) return;
  if (fill_ > 0) fill_ -= kFillPerTick;
  // Clamped to exactly 0, which the next fill needs to play its sound.
  if (fill_ <= 0) {
    fill_ = 0;
    draining_ = false;
  }
}

void TabBar::describe(engine::Members& m) { m.required("buttons", buttons); }

TabButton* TabBar::button(int tab) const {
  if (tab < 0 || tab >= static_cast<int>(buttons.size())) return nullptr;
  const engine::ObjectRef& b = buttons[static_cast<std::size_t>(tab)];
  return b ? b->get<TabButton>() : nullptr;
}

void TabBar::pressed(int tab) {
  for (int other = 0; other < static_cast<int>(buttons.size()); ++other)
    if (other != tab)
      if (TabButton* b = button(other)) b->drain();
}

void TabBar::select(int tab) {
  for (int t = 0; t < static_cast<int>(buttons.size()); ++t)
    if (TabButton* b = button(t)) b->setFill(t == tab ? 1.0f : 0.0f);
}

}  // namespace market
