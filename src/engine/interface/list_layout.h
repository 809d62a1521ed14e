// The "ListLayout" component: lines up its active children in a row (left to right) or a column (top to
// bottom) with spacing between them and padding around, centred across; it can also size its own rectangle
// to hold them all, which is what a scroll view's content needs.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class ListLayout : public Component {
 public:
  bool horizontal = false;
  float spacing = 0;
  float padding = 0;
  bool fitContent = false;  // along the list's axis

  void arrange();
  void describe(Members& m) override;
};

// Puts `entry` in a line inside the rectangle lo..hi of its parent: `start` units from the line's beginning
// (the left of a row, the top of a column), centred across. A ListLayout and a ListView line up alike.
void placeInLine(Object& entry, bool horizontal, float start, Vec2 lo, Vec2 hi);

}  // namespace engine
