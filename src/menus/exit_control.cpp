/*
 * Slides a dialog panel into view and puts it back. OpenDialog() fills in the texts and sets
 * openDialog; fixedTick() then moves the panel until it reaches the middle of its parent's
 * coordinates.
 */
#include "menus/exit_control.h"

#include "engine/object.h"
#include "menus/screen_parts.h"

#include <cmath>

namespace menus {
namespace {

engine::Object* buttonLabel(engine::Object& panel, std::size_t button) {
  engine::Object* holder = panel.child(button);
  return holder ? holder->child(0) : nullptr;
}

}  // namespace

void ExitControl::describe(engine::Members& m) {
  m.operation("OpenDialog", this, &ExitControl::OpenDialog);
  m.operation("CloseDialog", this, &ExitControl::CloseDialog);
}

// CloseDialog() returns the panel to this place, so it must be the resting one.
void ExitControl::onStart() { posPrev = object().localPosition(); }

void ExitControl::OpenDialog() {
  const std::string& name = object().name();
  if (const auto* language = state::currentLanguage()) {
    // The object's name picks the title, and a name with neither word keeps its text. Child 2 is
    // the title, children 1 and 3 the yes and no buttons.
    if (name.find("Close") != std::string::npos) engine::setLabelText(object().child(2), language->closeDialogTitle);
    if (name.find("SatinAl") != std::string::npos) engine::setLabelText(object().child(2), language->buyDialogTitle);
    engine::setLabelText(buttonLabel(object(), 1), language->yesText);
    engine::setLabelText(buttonLabel(object(), 3), language->noText);
  }
  openDialog = true;
  state::MainScript::notPressAny = false;
  object().setActive(true);
}

void ExitControl::CloseDialog() { object().setLocalPosition(posPrev); }

void ExitControl::fixedTick() {
  if (!openDialog) return;
  // Down along the panel's own downward direction, 25 units of the canvas, whatever the parent's scale.
  engine::Object& panel = object();
  engine::Transform2D toCanvas = panel.localToCanvas();
  // With c = 0 and d = 0.5, down is (0, -0.5) and its length 0.5; dividing by it makes the step 25
  // canvas units again. A panel scaled to nothing has length 0 and is not moved.
  engine::Vec2 down{-toCanvas.c, -toCanvas.d};
  float length = std::hypot(down.x, down.y);
  if (length > 0) panel.setCanvasPosition(panel.canvasPosition() + down * (kSlideStep / length));
  // The last step may overshoot: with steps of 25, a local y of 60 goes to 35, 10, -15 and is then
  // set to 0.
  if (panel.localPosition().y < 0) {
    panel.setLocalPosition({0, 0, 0});
    openDialog = false;
  }
}

}  // namespace menus
