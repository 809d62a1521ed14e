#include "app/behaviour_types.h"

#include "content/splash_script.h"
#include "engine/layout.h"
#include "menus/category_script.h"
#include "menus/exit_control.h"
#include "menus/intro_script.h"
#include "menus/level_controller_script.h"
#include "quiz/bubble_script.h"
#include "quiz/main_script.h"
#include "quiz/physics_helpers.h"
#include "quiz/tebrik_controller.h"

namespace app {

void registerBehaviourTypes() {
  engine::ComponentTypes& types = engine::componentTypes();
  types.add<content::SplashScript>("SplashScript");
  types.add<quiz::MainScript>("MainScript");
  types.add<quiz::bubbleScript>("bubbleScript");
  types.add<quiz::kavramScript>("kavramScript");
  types.add<quiz::colliderScriptBottom>("colliderScriptBottom");
  types.add<quiz::colliderScript>("colliderScript");
  types.add<quiz::childCenterScript>("childCenterScript");
  types.add<quiz::ColliderRegenarateObj>("ColliderRegenarateObj");
  types.add<quiz::TebrikController>("TebrikController");
  types.add<menus::ExitControl>("ExitControl");
  types.add<menus::IntroScript>("IntroScript");
  types.add<menus::LevelControllerScript>("LevelControllerScript");
  types.add<menus::CategoryScript>("CategoryScript");
}

}  // namespace app
