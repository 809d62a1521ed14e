#include "engine/platform.h"

#include "engine/runtime.h"

namespace engine {

void installPlatform([[maybe_unused]] Runtime& runtime) {
  // Drawing, sound, animation and physics install themselves here.
}

}  // namespace engine
