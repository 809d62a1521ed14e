#include "engine/interface/button.h"

#include "engine/scene/fields.h"

namespace engine {

void Button::describe(Members& m) {
  m.field("interactable", interactable);
  m.field("onClick", onClick);
}

void Button::click(const PointerEvent&) {
  if (!interactable) return;
  // Copies: an operation may rebuild this very button's listeners.
  auto bindings = onClick;
  auto listeners = listeners_;
  for (const Binding& b : bindings) b.invoke();
  for (auto& listener : listeners) listener();
}

Color Button::tint() const {
  if (!interactable) return {0.78f, 0.78f, 0.78f, 0.5f};
  if (pressed_) return {0.78f, 0.78f, 0.78f, 1};
  return {};
}

std::optional<std::string> Button::property(std::string_view name) const {
  if (name == "interactable") return interactable ? "true" : "false";
  return std::nullopt;
}

}  // namespace engine
