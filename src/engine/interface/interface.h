// Keeps the interface's layout right once a frame, after the game and the animations have moved things:
// lists are arranged (inner lists first, so that outer ones see their final sizes) and scroll contents are
// pulled back inside their views.
#pragma once

#include "engine/scene/runtime.h"

namespace engine {

class InterfaceSystem : public System {
 public:
  void advance(Object& scene, double dt) override;
};

// What the system does each frame, for callers that need the layout at once.
void arrangeInterface(Object& root);

}  // namespace engine
