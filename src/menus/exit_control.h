// The exit dialog: a panel that waits above the middle of the screen, slides down into the middle when
// opened and jumps back when closed. Children: 1/0 the yes label, 2 the title, 3/0 the no label. A panel
// named with "Close" shows the exit title, one named with "SatinAl" the purchase title.
#pragma once

#include "content/process_state.h"
#include "engine/component.h"
#include "engine/math.h"

namespace menus {

class ExitControl : public engine::Behaviour {
 public:
  static constexpr float kSlideStep = 25;  // canvas units a fixed tick

  engine::Vec3 posPrev;
  bool openDialog = false;

  void onStart() override;
  void fixedTick() override;
  void describe(engine::Members& m) override;

  void OpenDialog();
  void CloseDialog();
};

}  // namespace menus
