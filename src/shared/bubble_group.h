// The poppable bubbles of one screen: a round's answer bubbles with the decoration bubbles around them, or
// the language screen's flags. The screen that makes them decides through the group when a pop counts,
// where a freed picture goes and how it moves, and hears of every accepted pop and every freed picture.
#pragma once

#include "engine/scene/object.h"

#include <functional>
#include <vector>

namespace shared {

struct BubbleGroup {
  // A pop of an answer or choice bubble is accepted now; an accepted pop closes it again.
  bool popsOpen = false;
  // Where freed pictures go, keeping their place on the screen (the canvas).
  engine::ObjectRef tokenParent;
  // How a freed picture moves: 1 falls, 0 hangs, below 0 rises.
  float tokenGravityScale = 1;
  // Freed pictures neither move nor turn (the language screen's flags).
  bool tokensStayPut = false;
  // An answer or choice pop was accepted.
  std::function<void()> popped;
  // A freed picture hands itself over, at its first fixed tick after it was freed.
  std::function<void(engine::Object& token)> tokenHandedOver;

  // The bubbles' objects, in the order they joined; an accepted pop bursts all but the popped one and the
  // spared one.
  std::vector<engine::ObjectRef> members;
  // A bubble that the next pop leaves up (the round's right answer, shown after a wrong one); none: every
  // other bubble bursts.
  engine::ObjectRef spared;
};

}  // namespace shared
