// The level screen's update dialog: on every start of the screen it asks the market server for the newest
// published version, and when this build is older it slides into the middle of the screen, once a run.
// Its update button sends the family to the build's store; its close button puts it away. While it is shown
// (sliding in or open), its backdrop, an object behind the panel that covers the screen, takes every tap
// that misses the panel.
#pragma once

#include "engine/core/sequence.h"
#include "engine/scene/component.h"
#include "engine/scene/layout.h"
#include "engine/scene/object.h"

namespace menus {

class UpdateDialog : public engine::Behaviour {
 public:
  engine::ObjectRef backdrop;
  engine::TemplateRef gateTemplate;
  engine::ObjectRef gateLayer;

  void describe(engine::Members& m) override;
  void onStart() override;
  void fixedTick() override;

  // Asks the parents' gate first; the store opens only once it is passed.
  void openStore();
  void close();
  bool closeOnBack() override;

 private:
  engine::Sequence checkForUpdate();

  bool slidingIn_ = false;  // a newer version was found and the dialog is on its way in
};

}  // namespace menus
