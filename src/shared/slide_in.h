// Dialogs that wait above the screen and slide down into its middle when they open.
#pragma once

#include "engine/scene/object.h"

namespace shared {

inline constexpr float kSlideStep = 25;  // canvas units a fixed tick

// One fixed tick of the slide: the panel moves one step down along its own downward direction, whatever
// its parents' scale and rotation, and stops at its parent's origin once it has passed it. True when it
// has arrived.
bool slideDownOneStep(engine::Object& panel);

}  // namespace shared
