/*
 * Checks for a newer version and brings the dialog in. onStart hides the backdrop and starts the
 * check; when that finds a newer version it sets slidingIn_, and fixedTick then moves the panel
 * until it has arrived. The store is opened from the gate's callback.
 */
#include "menus/update_dialog.h"

#include "content/game_session.h"
#include "content/update_check.h"
#include "engine/scene/runtime.h"
#include "menus/parents_gate.h"
#include "shared/slide_in.h"

namespace menus {

void UpdateDialog::describe(engine::Members& m) {
  m.required("backdrop", backdrop);
  m.required("gateTemplate", gateTemplate);
  m.required("gateLayer", gateLayer);
  m.operation("openStore", this, &UpdateDialog::openStore);
  m.operation("close", this, &UpdateDialog::close);
}

void UpdateDialog::onStart() {
  engine::setActive(backdrop, false);
  content::GameSession& game = content::session();
  game.mayEndItself = game.build.store != content::Store::None;
  // A browser build has no store to update from.
  if (game.build.store == content::Store::None) return;
  start(checkForUpdate());
}

engine::Sequence UpdateDialog::checkForUpdate() {
  // Without a network there is nothing to ask; the answer would be a failure all the same.
  if (!engine::runtime().app().networkReachable()) co_return;
  std::optional<int> newest = co_await content::newestPublishedVersion();
  const content::GameSession& game = content::session();
  // No answer, an equal or older published version, or a dialog already shown in this run leaves
  // everything hidden: build 12 against newest 12 does nothing.
  if (!newest || game.build.internalVersion >= *newest || game.updateDialogShown) co_return;
  slidingIn_ = true;
  engine::setActive(backdrop, true);
}

void UpdateDialog::fixedTick() {
  if (!slidingIn_ || !shared::slideDownOneStep(object())) return;
  slidingIn_ = false;
  // Set on arrival, not when the slide begins, so a screen left halfway through does not use up
  // the one showing.
  content::session().updateDialogShown = true;
}

void UpdateDialog::openStore() {
  ParentsGateDialog::ask(gateTemplate, gateLayer, [] {
    const content::GameSession& game = content::session();
    content::openStore(game.build.store, game.deployment);
  });
}

void UpdateDialog::close() {
  object().setActive(false);
  engine::setActive(backdrop, false);
}

bool UpdateDialog::closeOnBack() {
  // The backdrop is switched together with the dialog, so its state tells whether there is
  // something to close.
  if (!backdrop || !backdrop->activeSelf()) return false;
  close();
  return true;
}

}  // namespace menus
