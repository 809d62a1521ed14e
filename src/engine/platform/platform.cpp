#include "engine/platform/platform.h"

#include "engine/interface/animator.h"
#include "engine/interface/interface.h"
#include "engine/media/sound.h"
#include "engine/physics/physics.h"
#include "engine/platform/headless.h"
#include "engine/platform/window.h"
#include "engine/scene/runtime.h"

#include <SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

void installPlatform(Runtime& runtime) {
  // SDL would turn the signals into a quit event, which a headless run never reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  App::quitOnTerminationSignals();
#ifdef __GLIBC__
  // Decoded pictures are big buffers that live a moment. glibc raises its threshold for handing such
  // buffers back to the system each time one is freed, after which they stay in the process for good;
  // held at its first value, every one goes back.
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
  runtime.addSystem(std::make_unique<InterfaceSystem>());
  runtime.addSystem(std::make_unique<PhysicsSystem>());
  runtime.addSystem(std::make_unique<AnimationSystem>());
  runtime.addSystem(std::make_unique<SoundSystem>(runtime, !runtime.options().headless));
  if (runtime.options().headless) {
    runtime.setPresenter(std::make_unique<HeadlessPresenter>(runtime.options().game));
  } else {
    const RuntimeOptions& options = runtime.options();
    PictureRef icon = options.game.icon.empty() ? nullptr : loadPicture(runtime.resources(), options.game.icon);
    runtime.setPresenter(std::make_unique<WindowPresenter>(options.game, options.fullscreen, icon));
    runtime.app().setUrlOpener(openUrlOnDevice);
  }
}

}  // namespace engine
