/*
 * Opens and closes a question panel whose slide is driven by fixedTick. onStart records the layout
 * position that close returns to, and open fills in the texts and sets sliding_. That flag links
 * the methods: while it is set, each tick moves the panel and close keeps the backdrop up.
 */
#include "shared/exit_dialog.h"

#include "content/events.h"
#include "content/game_session.h"
#include "engine/media/label.h"
#include "shared/slide_in.h"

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
  // Without a current language the labels keep their texts and the dialog still opens.
  if (const content::Language* language = game.language()) {
    engine::setLabelText(title.get(), asksToBuy ? language->buyDialogTitle : language->closeDialogTitle);
    engine::setLabelText(yesLabel.get(), language->yesText);
    engine::setLabelText(noLabel.get(), language->noText);
  }
  sliding_ = true;
  content::publish(content::RewardButtonsLocked{false});
  object().setActive(true);
  engine::setActive(backdrop, true);
}

// Closed during its slide it slides in again at once, so it stays shown.
void ExitDialog::close() {
  object().setLocalPosition(waitingPlace_);
  engine::setActive(backdrop, sliding_);
}

void ExitDialog::putAway() {
  // Cleared before close, which then drops the backdrop; the next tick no longer moves the panel.
  sliding_ = false;
  close();
}

bool ExitDialog::closeOnBack() {
  if (!shown()) return false;
  putAway();
  return true;
}

void ExitDialog::fixedTick() {
  // The step runs only while sliding, so an arrived or waiting panel is left alone.
  if (sliding_ && slideDownOneStep(object())) sliding_ = false;
}

}  // namespace shared
