/*
 * Wires a run together: it adds the interface, physics, animation and sound systems to the
 * runtime, then gives it a presenter. The headless option picks the presenter and is passed,
 * inverted, to the sound system.
 */
#include "engine/platform.h"

#include "engine/animator.h"
#include "engine/headless.h"
#include "engine/interface.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "engine/sound.h"
#include "engine/window.h"

#include <SDL.h>

namespace engine {

const char* const kGameFont = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

void installPlatform(Runtime& runtime) {
  // SDL would turn the signals into a quit event, which a headless run never reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  App::quitOnTerminationSignals();
  runtime.addSystem(std::make_unique<InterfaceSystem>());
  runtime.addSystem(std::make_unique<PhysicsSystem>());
  runtime.addSystem(std::make_unique<AnimationSystem>());
  runtime.addSystem(std::make_unique<SoundSystem>(runtime, !runtime.options().headless));
  if (runtime.options().headless) {
    runtime.setPresenter(std::make_unique<HeadlessPresenter>(kGameFont));
  } else {
    runtime.setPresenter(std::make_unique<WindowPresenter>(kGameFont));
    // Set for windowed runs alone, so a headless run gets no opener from here.
    runtime.app().setUrlOpener(openUrlOnDevice);
  }
}

}  // namespace engine
