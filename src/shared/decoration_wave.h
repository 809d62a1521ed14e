// The decoration wave that the language, level and category screens send across themselves: bubbles of
// the decoration kinds, made one after the other under the screen's layer for them.
#pragma once

#include "engine/core/sequence.h"
#include "engine/scene/layout.h"
#include "engine/scene/object.h"

namespace shared {

struct DecorationWave {
  int bubbles = 0;
  int paths = 4;  // bubble i takes decoration path (i mod paths) + 1, and as wide a drift
  float lifetime = 7.0f;
  double waitAfterEach = 0.04;
};

// Awaited by a screen. A bubble that cannot be made is skipped.
engine::Sequence decorationWave(engine::TemplateRef bubbleTemplate, engine::ObjectRef layer, DecorationWave wave);

}  // namespace shared
