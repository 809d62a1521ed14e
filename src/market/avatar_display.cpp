/*
 * Shows the figure of the session's avatar and gives each of its clothes images the picture of the
 * item worn in that tab. dress() rebuilds the whole look from the session, the settings and the
 * catalogue, so it can run at any time and as often as needed.
 */
#include "market/avatar_display.h"

#include "content/game_session.h"
#include "engine/media/image.h"
#include "engine/scene/runtime.h"
#include "market/wardrobe.h"

namespace market {
namespace {

// How many items the catalogue's tab holds, so that a stored number outside it is never asked for.
int itemsInTab(const MenuModel& catalogue, int avatar, int tab) {
  // An avatar or tab outside the catalogue counts as holding one item, which leaves item 1 as a
  // valid number.
  if (avatar < 0 || avatar >= static_cast<int>(catalogue.groups.size())) return 1;
  const auto& tabs = catalogue.groups[static_cast<std::size_t>(avatar)].tabs;
  if (tab < 1 || tab > static_cast<int>(tabs.size())) return 1;
  return std::max(1, static_cast<int>(tabs[static_cast<std::size_t>(tab - 1)].objects.size()));
}

}  // namespace

void AvatarDisplay::describe(engine::Members& m) {
  m.required("girl", girl);
  m.required("boy", boy);
  m.required("girlClothes", girlClothes);
  m.required("boyClothes", boyClothes);
}

void AvatarDisplay::onStart() {
  dress();
  // The subscription is held in a member because the callback uses this object.
  wardrobeChanged_ = content::subscribe<content::WardrobeChanged>([this](const content::WardrobeChanged&) { dress(); });
}

void AvatarDisplay::dress() {
  const content::GameSession& game = content::session();
  bool isBoy = game.place().avatar == content::Avatar::Boy;
  int avatar = isBoy ? 1 : 0;
  engine::setActive(girl, !isBoy);
  engine::setActive(boy, isBoy);
  const char* prefix = isBoy ? "Sprites/erkek/erkek" : "Sprites/kiz/kiz";
  const std::vector<engine::ObjectRef>& clothes = isBoy ? boyClothes : girlClothes;
  const engine::Settings& settings = engine::runtime().settings();
  MenuModel catalogue = readMarketCatalogue();
  // Index 2 is tab 3: a boy wearing item 4 there gets "Sprites/erkek/erkek_3_4". Images beyond the
  // last tab are left alone.
  for (std::size_t t = 0; t < clothes.size() && t < static_cast<std::size_t>(kTabs); ++t) {
    int tab = static_cast<int>(t) + 1;
    int worn = wornItem(settings, tab, avatar, itemsInTab(catalogue, avatar, tab));
    engine::setPicture(clothes[t].get(), std::string(prefix) + "_" + std::to_string(tab) + "_" + std::to_string(worn));
  }
}

}  // namespace market
