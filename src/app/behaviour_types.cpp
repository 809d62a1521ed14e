#include "app/behaviour_types.h"

#include "engine/layout.h"

namespace app {

void registerBehaviourTypes() {
  [[maybe_unused]] engine::ComponentTypes& types = engine::componentTypes();
  // The screens' controllers join this table as they are built.
}

}  // namespace app
