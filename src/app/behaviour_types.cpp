#include "app/behaviour_types.h"

#include "content/splash_screen.h"
#include "engine/layout.h"
#include "menus/category_screen.h"
#include "menus/language_screen.h"
#include "market/price_dialog.h"
#include "market/reward_wheel.h"
#include "menus/level_screen.h"
#include "quiz/bounce_floor.h"
#include "quiz/result_dialog.h"
#include "quiz/round_controller.h"
#include "shared/bubble.h"
#include "shared/concept_token.h"
#include "shared/exit_dialog.h"

namespace app {

void registerBehaviourTypes() {
  engine::ComponentTypes& types = engine::componentTypes();
  types.add<content::SplashScreen>("SplashScreen");
  types.add<shared::Bubble>("Bubble");
  types.add<shared::ConceptToken>("ConceptToken");
  types.add<shared::ExitDialog>("ExitDialog");
  types.add<menus::LanguageScreen>("LanguageScreen");
  types.add<menus::LevelScreen>("LevelScreen");
  types.add<menus::CategoryScreen>("CategoryScreen");
  types.add<quiz::RoundController>("RoundController");
  types.add<quiz::BounceFloor>("BounceFloor");
  types.add<quiz::ResultDialog>("ResultDialog");
  types.add<market::RewardWheel>("RewardWheel");
  types.add<market::PriceDialog>("PriceDialog");
}

}  // namespace app
