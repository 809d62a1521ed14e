/*
 * Fills the market's two lists from the catalogue and the wardrobe and keeps them in step with the
 * session, which holds the current tab of each. onStart reads the catalogue before the first
 * rebuild, since both builders look into its groups. A tab change builds one list, an avatar or
 * catalogue change builds both, and a purchase or a change of clothes refreshes just what it
 * affects. Tabs count from 0 here, while items, picture names and the wardrobe calls count from 1.
 */
#include "market/market_panel.h"

#include "content/events.h"
#include "content/game_session.h"
#include "content/rewards.h"
#include "engine/interface/list_view.h"
#include "engine/interface/scroll_view.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "engine/media/sound.h"
#include "engine/scene/runtime.h"
#include "market/avatar_chooser.h"
#include "market/market_door.h"
#include "market/market_items.h"
#include "market/purchase_dialog.h"
#include "market/tab_bar.h"
#include "market/wardrobe.h"

namespace market {
namespace {

// The number indexes the catalogue's groups and goes to the wardrobe calls, and showTabIcons takes
// 1 as "erkek", so the order of the groups in the catalogue has to match.
int avatarNumber() { return content::session().place().avatar == content::Avatar::Boy ? 1 : 0; }

TabBar* tabBar(const engine::ObjectRef& bar) { return bar ? bar->get<TabBar>() : nullptr; }

engine::ListView* listOf(const engine::ObjectRef& items) { return items ? items->get<engine::ListView>() : nullptr; }

// The small picture of an item of a group's tab, both numbered from 1.
std::string samplePicture(const std::string& group, int tabNumber, int item) {
  // Group "kiz", tab 2, item 3 gives "Sprites/kiz/kiz_2_3_sample".
  return "Sprites/" + group + "/" + group + "_" + std::to_string(tabNumber) + "_" + std::to_string(item) + "_sample";
}

}  // namespace

void MarketPanel::describe(engine::Members& m) {
  m.required("basketItemTemplate", basketItemTemplate);
  m.required("showcaseItemTemplate", showcaseItemTemplate);
  m.required("avatar", avatar);
  m.required("basketItems", basketItems);
  m.required("basketScroll", basketScroll);
  m.required("showcaseItems", showcaseItems);
  m.required("showcaseScroll", showcaseScroll);
  m.required("basketTabs", basketTabs);
  m.required("showcaseTabs", showcaseTabs);
  m.required("packetCounters", packetCounters);
  m.required("basketTitle", basketTitle);
  m.required("showcaseTitle", showcaseTitle);
  m.required("chooser", chooser);
  m.required("purchase", purchase);
  m.operation("close", this, &MarketPanel::close);
}

void MarketPanel::onStart() {
  content::GameSession& game = content::session();
  engine::setActive(chooser, content::avatarChooserOffered());
  if (auto* choosing = chooser ? chooser->get<AvatarChooser>() : nullptr) {
    choosing->insideMarket = true;
    choosing->avatarChanged = [this] { rebuild(); };
  }
  game.bubbleSoundsOn = false;
  content::publish(content::MarketOpened{});
  if (TabBar* bar = tabBar(basketTabs)) {
    bar->select(game.basketTab);
    // Set after select, so this handler cannot run for the restored tab while catalogue_ is still
    // unread; the rebuild below builds that tab.
    bar->tabChosen = [this](int tab) { showBasketTab(tab); };
  }
  if (TabBar* bar = tabBar(showcaseTabs)) {
    bar->select(game.showcaseTab);
    bar->tabChosen = [this](int tab) { showShowcaseTab(tab); };
  }
  if (const content::Language* language = game.language()) {
    engine::setLabelText(basketTitle.get(), language->marketCartTitle);
    engine::setLabelText(showcaseTitle.get(), language->marketShowcaseTitle);
  }
  catalogue_ = readMarketCatalogue();
  rebuild();
  showPackets();
  engine::SoundPlayer& music = engine::soundPlayerOf(object());
  music.mix = engine::SoundMix::Music;
  music.setVolume(0.25f);
  music.clip = engine::soundClip(kMarketMusic);
  music.loop = true;
  music.play();
}

const MenuModel::Tabs* MarketPanel::catalogueTab(int tab) const {
  int avatarIndex = avatarNumber();
  if (avatarIndex >= static_cast<int>(catalogue_.groups.size())) return nullptr;
  const auto& tabs = catalogue_.groups[static_cast<std::size_t>(avatarIndex)].tabs;
  return tab >= 0 && tab < static_cast<int>(tabs.size()) ? &tabs[static_cast<std::size_t>(tab)] : nullptr;
}

// Falls back to 1, not 0, for a tab the catalogue lacks, so the wardrobe is still asked about one
// item; buildShowcase counts for itself and shows nothing there.
int MarketPanel::itemsIn(int tab) const {
  const MenuModel::Tabs* items = catalogueTab(tab);
  return items ? static_cast<int>(items->objects.size()) : 1;
}

// Reads the session's showcase tab, so the item number belongs to the tab on show. Item 1 is
// objects[0]; 0, the purchase dialog's value before any offer, gives null.
const MenuModel::Objects* MarketPanel::catalogueItem(int item) const {
  const MenuModel::Tabs* items = catalogueTab(content::session().showcaseTab);
  if (!items || item < 1 || item > static_cast<int>(items->objects.size())) return nullptr;
  return &items->objects[static_cast<std::size_t>(item - 1)];
}

void MarketPanel::rebuild() {
  const content::GameSession& game = content::session();
  buildBasket(game.basketTab);
  buildShowcase(game.showcaseTab);
  showTabIcons();
}

void MarketPanel::useCatalogue(MenuModel catalogue) {
  catalogue_ = std::move(catalogue);
  rebuild();
}

void MarketPanel::showBasketTab(int tab) {
  // wear and buy call buildBasket directly, since this check would skip the tab they need redrawn.
  // The initial -1 matches no tab.
  if (tab != builtBasketTab_) buildBasket(tab);
}

void MarketPanel::showShowcaseTab(int tab) {
  if (tab != builtShowcaseTab_) buildShowcase(tab);
}

void MarketPanel::showPackets() {
  const engine::Settings& settings = engine::runtime().settings();
  for (std::size_t t = 0; t < packetCounters.size(); ++t)
    engine::setLabelText(packetCounters[t].get(),
                         "x " + std::to_string(content::packetCount(settings, static_cast<int>(t) + 1)));
}

void MarketPanel::showTabIcons() {
  // Each tab's icon is the sample picture of its first item: the boy's third tab shows
  // "Sprites/erkek/erkek_3_1_sample".
  const char* group = avatarNumber() == 1 ? "erkek" : "kiz";
  for (const engine::ObjectRef& bar : {basketTabs, showcaseTabs})
    if (TabBar* tabs = tabBar(bar))
      for (int t = 0; t < kTabs; ++t)
        if (TabButton* button = tabs->button(t)) engine::setPicture(button->icon.get(), samplePicture(group, t + 1, 1));
}

void MarketPanel::buildBasket(int tab) {
  // Stored before the list is looked up, so the session keeps the chosen tab even when there is no
  // list to fill.
  content::session().basketTab = builtBasketTab_ = tab;
  int avatarIndex = avatarNumber();
  const engine::Settings& settings = engine::runtime().settings();
  std::vector<int> owned = ownedItems(settings, tab + 1, avatarIndex, itemsIn(tab));
  // Sideways scrolling is on from four owned items; with three or fewer it is off.
  if (auto* scroll = basketScroll ? basketScroll->get<engine::ScrollView>() : nullptr)
    scroll->horizontal = owned.size() >= 4;
  int worn = wornItem(settings, tab + 1, avatarIndex, itemsIn(tab));
  std::string group = catalogue_.groups[static_cast<std::size_t>(avatarIndex)].name;
  engine::ListView* list = listOf(basketItems);
  if (!list) return;
  // The owned items and the group name are captured by value, so the filler does not depend on
  // this call's locals. With owned items 1, 4 and 6, entry 1 shows item 4, and the separator is on
  // for entries 0 and 1 but off for the last.
  list->show(*basketItemTemplate.layout, owned.size(),
             [this, owned, worn, group, tab](engine::Object& shown, std::size_t j) {
               auto* entry = shown.get<BasketItem>();
               if (!entry) return;
               int item = owned[j];
               engine::setPicture(entry->preview.get(), samplePicture(group, tab + 1, item));
               engine::setActive(entry->wornMark, item == worn);
               engine::setActive(entry->separator, j + 1 < owned.size());
               entry->tapped = [this, item] { wear(item); };
             });
}

void MarketPanel::wear(int item) {
  content::GameSession& game = content::session();
  // The qualification is needed: inside the class a plain wear would find this method, not the
  // wardrobe's function.
  market::wear(engine::runtime().settings(), game.basketTab + 1, avatarNumber(), item);
  content::publish(content::WardrobeChanged{});
  buildBasket(game.basketTab);  // the mark moves to the item worn now
}

void MarketPanel::buildShowcase(int tab) {
  content::session().showcaseTab = builtShowcaseTab_ = tab;
  const MenuModel::Tabs* items = catalogueTab(tab);
  engine::ListView* list = listOf(showcaseItems);
  if (!list) return;
  int avatarIndex = avatarNumber();
  std::vector<int> owned = ownedItems(engine::runtime().settings(), tab + 1, avatarIndex, itemsIn(tab));
  std::string group = catalogue_.groups[static_cast<std::size_t>(avatarIndex)].name;
  std::size_t count = items ? items->objects.size() : 0;
  engine::ObjectRef dialog = purchase;
  // The filler's items points into catalogue_, so replacing the catalogue calls for building the
  // showcase again, as useCatalogue does through rebuild. The dialog reference is a copy, so a tap
  // does not go through this panel's own field.
  list->show(*showcaseItemTemplate.layout, count,
             [items, owned, group, tab, dialog](engine::Object& shown, std::size_t i) {
               auto* entry = shown.get<ShowcaseItem>();
               if (!entry) return;
               int item = static_cast<int>(i) + 1;
               engine::setPicture(entry->preview.get(), samplePicture(group, tab + 1, item));
               if (std::find(owned.begin(), owned.end(), item) != owned.end())
                 entry->showOwned();
               else
                 entry->showPrice(items->objects[i].Packets);
               entry->tapped = [dialog, item] {
                 if (auto* buying = dialog ? dialog->get<PurchaseDialog>() : nullptr) buying->offer(item);
               };
             });
}

ShowcaseItem* MarketPanel::showcaseEntry(int item) const {
  engine::ListView* list = listOf(showcaseItems);
  engine::Object* entry = list && item >= 1 ? list->entryOf(static_cast<std::size_t>(item - 1)) : nullptr;
  return entry ? entry->get<ShowcaseItem>() : nullptr;
}

bool MarketPanel::buy(int item) {
  const MenuModel::Objects* bought = catalogueItem(item);
  content::GameSession& game = content::session();
  // Nothing on screen changes unless the wardrobe's buy succeeds. The null test comes first
  // because the call reads bought->Packets.
  if (!bought || !market::buy(engine::runtime().settings(), game.showcaseTab + 1, avatarNumber(), item,
                              itemsIn(game.showcaseTab), bought->Packets))
    return false;
  // Only this entry is switched to its tick, without building the showcase again. The basket is
  // built again because the new item may belong to the tab it shows.
  if (ShowcaseItem* entry = showcaseEntry(item)) entry->showOwned();
  buildBasket(game.basketTab);
  showPackets();
  return true;
}

void MarketPanel::close() {
  // With a door the closing is left to it; a market without one removes itself.
  if (auto* opener = door ? door->get<MarketDoor>() : nullptr) {
    opener->closeMarket();
    return;
  }
  object().destroy();
}

}  // namespace market
