// The decoration wave that the language, level and category screens send across themselves: bubbles of
// the decoration kinds, made one after the other under the object tagged "others".
#pragma once

#include "engine/layout.h"
#include "engine/object.h"
#include "engine/sequence.h"

namespace menus {

struct DecorationWave {
  int bubbles = 0;
  int kinds = 4;  // bubble i gets kind and range (i mod kinds) + 1
  float time = 7.0f;
  double waitAfterEach = 0.04;
};

// Awaited by a screen's create(). A bubble that cannot be made or started is skipped.
engine::Sequence decorationWave(engine::TemplateRef bubbleTemplate, DecorationWave wave);

// Sets a new bubble (an instance of a bubble template) going with its kind, time and range; false (and a
// line in the log) when the instance carries no bubble behaviour.
bool startBubble(engine::Object& bubble, int kind, float time, int range);

}  // namespace menus
