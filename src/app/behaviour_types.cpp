#include "app/behaviour_types.h"

#include "content/splash_script.h"
#include "engine/layout.h"

namespace app {

void registerBehaviourTypes() {
  engine::ComponentTypes& types = engine::componentTypes();
  types.add<content::SplashScript>("SplashScript");
}

}  // namespace app
