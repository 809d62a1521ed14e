// The backends of a run: the window or the off-screen surface, sound output, animation and physics.
// Headless runs get the same systems with headless backends.
#pragma once

namespace engine {

class Runtime;

// Adds the presenter and the frame systems that this run's options ask for.
void installPlatform(Runtime& runtime);

}  // namespace engine
