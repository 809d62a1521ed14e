// The component types the engine itself provides, by the names layouts use.
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/layout.h"
#include "engine/list_layout.h"
#include "engine/list_view.h"
#include "engine/physics.h"
#include "engine/scroll_view.h"
#include "engine/sound.h"

namespace engine {

// Ties each name to the class that serves it. Layouts refer to the string, so a class can be
// renamed freely, while a changed string no longer matches the layouts that use it.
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
