// The "ScrollView" component: shows its child 0 (the content) through its own rectangle, and lets the
// pointer drag the content along the axes that are switched on, never past the content's edges.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class ScrollView : public Component {
 public:
  bool horizontal = false;
  bool vertical = true;

  Object* content() const;
  // Moves the content by a drag of `canvasDelta`, along the switched-on axes only.
  void drag(Vec2 canvasDelta) override;
  bool takesDrags() const override { return horizontal || vertical; }
  // Pulls the content back inside the view: a content smaller than the view sits at its top left.
  void keepContentInView();

  void describe(Members& m) override;
  bool clipsChildren() const override { return true; }
  // "scrolls": whether any axis is switched on.
  std::optional<std::string> property(std::string_view name) const override;
};

}  // namespace engine
