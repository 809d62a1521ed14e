/*
 * Fills the engine's shared table of component types with the game's own behaviours from the
 * content, shared, menus, quiz and market namespaces, each under a text name. Layouts are text, so
 * a name in this table is what ties a layout's component to a C++ class. The table has to be
 * filled before the first layout that uses these behaviours is built; the layout fuzz target does
 * so in its initializer, ahead of its runtime.
 */
#include "app/behaviour_types.h"

#include "content/splash_screen.h"
#include "engine/scene/layout.h"
#include "market/avatar_chooser.h"
#include "market/avatar_display.h"
#include "market/column_progress.h"
#include "market/market_door.h"
#include "market/market_items.h"
#include "market/market_panel.h"
#include "market/packet_spin.h"
#include "market/price_dialog.h"
#include "market/purchase_dialog.h"
#include "market/reward_wheel.h"
#include "market/tab_bar.h"
#include "menus/category_screen.h"
#include "menus/language_screen.h"
#include "menus/level_screen.h"
#include "menus/parents_corner.h"
#include "menus/update_dialog.h"
#include "quiz/bounce_floor.h"
#include "quiz/result_dialog.h"
#include "quiz/round_controller.h"
#include "shared/bubble.h"
#include "shared/concept_token.h"
#include "shared/exit_dialog.h"

namespace app {

void registerBehaviourTypes() {
  // Held by reference, so the entries land in the engine's own table and outlive this call; a copy
  // would be dropped on return.
  engine::ComponentTypes& types = engine::componentTypes();
  // The compiler checks the class but not the string: renaming a class leaves its layout name as
  // it was, and a changed string must be changed in the layouts too. The names carry no namespace,
  // so same-named classes from two namespaces would need different strings.
  types.add<content::SplashScreen>("SplashScreen");
  types.add<shared::Bubble>("Bubble");
  types.add<shared::ConceptToken>("ConceptToken");
  types.add<shared::ExitDialog>("ExitDialog");
  types.add<menus::LanguageScreen>("LanguageScreen");
  types.add<menus::LevelScreen>("LevelScreen");
  types.add<menus::UpdateDialog>("UpdateDialog");
  types.add<menus::CategoryScreen>("CategoryScreen");
  types.add<menus::ParentsCornerButton>("ParentsCornerButton");
  types.add<menus::ParentsCorner>("ParentsCorner");
  types.add<menus::ParentsProgressRow>("ParentsProgressRow");
  types.add<menus::ParentsGate>("ParentsGate");
  types.add<menus::ParentsGateDialog>("ParentsGateDialog");
  types.add<menus::ParentsSettings>("ParentsSettings");
  types.add<menus::ResetQuestion>("ResetQuestion");
  types.add<quiz::RoundController>("RoundController");
  types.add<quiz::BounceFloor>("BounceFloor");
  types.add<quiz::ResultDialog>("ResultDialog");
  types.add<market::RewardWheel>("RewardWheel");
  types.add<market::ColumnProgress>("ColumnProgress");
  types.add<market::PacketSpin>("PacketSpin");
  types.add<market::PriceDialog>("PriceDialog");
  types.add<market::MarketDoor>("MarketDoor");
  types.add<market::MarketOpener>("MarketOpener");
  types.add<market::MarketPanel>("MarketPanel");
  types.add<market::BasketItem>("BasketItem");
  types.add<market::ShowcaseItem>("ShowcaseItem");
  types.add<market::PurchaseDialog>("PurchaseDialog");
  types.add<market::TabBar>("TabBar");
  types.add<market::TabButton>("TabButton");
  types.add<market::AvatarDisplay>("AvatarDisplay");
  types.add<market::AvatarChooser>("AvatarChooser");
}

}  // namespace app
