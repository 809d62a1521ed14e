// A button: a click while it is interactable sounds the game's button click (unless `clicks` is off: a
// bubble's pop is its own sound), then calls every operation the layout bound to it, then the listeners the
// game added.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/layout.h"

#include <functional>
#include <vector>

namespace engine {

class Button : public Behaviour {
 public:
  bool interactable = true;
  bool clicks = true;
  std::vector<Binding> onClick;

  void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void removeAllListeners() { listeners_.clear(); }
  bool pressed() const { return pressed_; }
  // How its own picture is drawn: darker while pressed, greyed and faded while not interactable.
  Color tint() const;

  void describe(Members& m) override;
  bool wantsPointer() const override { return true; }
  // A button's rectangle is a touch target even without a picture.
  bool catchesPointer() const override { return true; }
  void pointerDown(const PointerEvent&) override { pressed_ = interactable; }
  void pointerUp(const PointerEvent&) override { pressed_ = false; }
  void pointerExit(const PointerEvent&) override { pressed_ = false; }
  void click(const PointerEvent&) override;
  std::optional<std::string> property(std::string_view name) const override;

 private:
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
};

}  // namespace engine
