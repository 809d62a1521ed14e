// The "ListLayout" component: lines up its active children in a row (left to right) or a column (top to
// bottom) with spacing between them and padding around, centred across; it can also size its own rectangle
// to hold them all, which is what a scroll view's content needs.
#pragma once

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

}  // namespace engine
