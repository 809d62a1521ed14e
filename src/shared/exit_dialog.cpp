#include "shared/exit_dialog.h"

#include "content/game_session.h"
#include "engine/label.h"

#include <cmath>

namespace shared {

void ExitDialog::describe(engine::Members& m) {
  m.field("asksToBuy", asksToBuy);
  m.required("title", title);
  m.required("yesLabel", yesLabel);
  m.required("noLabel", noLabel);
  m.required("backdrop", backdrop);
  m.operation("open", this, &ExitDialog::open);
  m.operation("close", this, &ExitDialog::close);
}

void ExitDialog::onStart() {
  waitingPlace_ = object().localPosition();
  engine::setActive(backdrop, false);
}

void ExitDialog::open() {
  content::GameSession& game = content::session();
  if (const content::Language* language = game.language()) {
    engine::setLabelText(title.get(), asksToBuy ? language->buyDialogTitle : language->closeDialogTitle);
    engine::setLabelText(yesLabel.get(), language->yesText);
    engine::setLabelText(noLabel.get(), language->noText);
  }
  sliding_ = true;
  game.rewardButtonsLocked = false;
  object().setActive(true);
  engine::setActive(backdrop, true);
}

// Closed during its slide it slides in again at once, so it stays shown.
void ExitDialog::close() {
  object().setLocalPosition(waitingPlace_);
  engine::setActive(backdrop, sliding_);
}

void ExitDialog::fixedTick() {
  if (!sliding_) return;
  // Down along the panel's own downward direction, 25 units of the canvas, whatever the parent's scale.
  engine::Object& panel = object();
  engine::Transform2D toCanvas = panel.localToCanvas();
  engine::Vec2 down{-toCanvas.c, -toCanvas.d};
  float length = std::hypot(down.x, down.y);
  if (length > 0) panel.setCanvasPosition(panel.canvasPosition() + down * (kSlideStep / length));
  if (panel.localPosition().y < 0) {
    panel.setLocalPosition({0, 0, 0});
    sliding_ = false;
  }
}

}  // namespace shared
