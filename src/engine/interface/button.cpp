/*
 * Carries out a button's click, in the order of sound, layout bindings and added listeners, and
 * picks the tint for its current state.
 */
#include "engine/interface/button.h"

#include "engine/media/sound.h"
#include "engine/scene/fields.h"
#include "engine/scene/runtime.h"

namespace engine {

namespace {

void soundTheClick() {
  const std::string& click = runtime().options().game.buttonClick;
  // There may be no sound system, in which case the click stays silent.
  SoundSystem* sounds = SoundSystem::current();
  if (click.empty() || !sounds) return;
  sounds->start(sounds->clip(click), 1, false, SoundMix::Effects);
}

}  // namespace

void Button::describe(Members& m) {
  m.field("interactable", interactable);
  m.field("clicks", clicks);
  m.field("onClick", onClick);
}

void Button::click(const PointerEvent&) {
  if (!interactable) return;
  if (clicks) soundTheClick();
  // Copies: an operation may rebuild this very button's listeners.
  auto bindings = onClick;
  auto listeners = listeners_;
  // Since copies are run, a listener that a binding removes is still called for this click, and
  // one it adds waits for the next.
  for (const Binding& b : bindings) b.invoke();
  for (auto& listener : listeners) listener();
}

Color Button::tint() const {
  // Tested before pressed_, so a button switched off while held down looks disabled.
  if (!interactable) return {0.78f, 0.78f, 0.78f, 0.5f};
  if (pressed_) return {0.78f, 0.78f, 0.78f, 1};
  return {};
}

std::optional<std::string> Button::property(std::string_view name) const {
  if (name == "interactable") return interactable ? "true" : "false";
  return std::nullopt;
}

}  // namespace engine
