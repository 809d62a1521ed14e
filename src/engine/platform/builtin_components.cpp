// The component types the engine itself provides, by the names layouts use.
#include "engine/interface/animator.h"
#include "engine/interface/button.h"
#include "engine/interface/list_layout.h"
#include "engine/interface/list_view.h"
#include "engine/interface/scroll_view.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "engine/media/sound.h"
#include "engine/physics/physics.h"
#include "engine/scene/layout.h"

namespace engine {

// Ties each name to its class by hand, so a class can be renamed freely, while changing a string
// breaks the layouts that use it. A new engine component needs its own line here before a layout
// can name it through this table.
void registerEngineComponents(ComponentTypes& types) {
  types.add<Button>("Button");
  types.add<Image>("Image");
  types.add<Label>("Label");
  types.add<ScrollView>("ScrollView");
  types.add<ListLayout>("ListLayout");
  types.add<ListView>("ListView");
  types.add<SoundPlayer>("SoundPlayer");
  types.add<Animator>("Animator");
  types.add<RigidBody>("RigidBody");
  types.add<ConstantForce>("ConstantForce");
  types.add<BoxCollider>("BoxCollider");
}

}  // namespace engine
