// What only a desktop does with its window: opening pages with its own browser, and pacing frames itself.
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/scene/runtime.h"

#include <SDL.h>

namespace engine {

void openUrlOnDevice(const std::string& url) {
  for (const char* scheme : {"http://", "https://", "market://", "itms-apps://"})
    if (url.rfind(scheme, 0) == 0) {
      if (SDL_OpenURL(url.c_str()) != 0) log().warn("could not open " + url + ": " + SDL_GetError());
      return;
    }
  log().warn("not opening \"" + url + "\": only web and store pages are opened");
}

void runWindowed(std::unique_ptr<Runtime> runtime) {
  while (runtime->runFrame()) runtime->presenter()->waitForNextFrame();
}

}  // namespace engine
