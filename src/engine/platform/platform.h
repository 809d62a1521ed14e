// The backends of a run: the window or the off-screen surface, sound output, animation and physics.
// Headless runs get the same systems with headless backends.
#pragma once

#include "engine/core/platform_error.h"

#include <memory>
#include <stdexcept>

namespace engine {

class Runtime;

// Adds the presenter and the frame systems that this run's options ask for. Throws PlatformError.
void installPlatform(Runtime& runtime);

// Whether the game runs on a web page, where each tenth of a second before the first frame counts, so
// that checks the first screen does not need wait for the screen that does.
#ifdef __EMSCRIPTEN__
inline constexpr bool kRunsOnAWebPage = true;
#else
inline constexpr bool kRunsOnAWebPage = false;
#endif

// Runs the windowed game's frames, one each time the display is ready for one, until a frame returns false.
// A desktop returns then. A browser hands the runtime to the page's animation frames and returns at once;
// the game runs for as long as the page is open.
void runWindowed(std::unique_ptr<Runtime> runtime);

}  // namespace engine
