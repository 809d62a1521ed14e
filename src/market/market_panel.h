// The market, a panel over the level, category or game screen ("Prefabs/Market"): the avatar dressed in
// what it wears, the three packet counters, the basket (the owned items of one tab; a tap wears one) and
// the showcase (every item of one tab with its price; a tap asks to buy), a tab bar above each list, the
// avatar chooser and the purchase dialog. The screen's MarketDoor opens and closes it.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/layout.h"
#include "engine/scene/object.h"
#include "market/market_catalogue.h"

#include <vector>

namespace market {

class ShowcaseItem;

class MarketPanel : public engine::Behaviour {
 public:
  engine::TemplateRef basketItemTemplate;
  engine::TemplateRef showcaseItemTemplate;
  engine::ObjectRef avatar;
  engine::ObjectRef basketItems;  // the content of the basket's scroll view
  engine::ObjectRef basketScroll;
  engine::ObjectRef showcaseItems;
  engine::ObjectRef showcaseScroll;
  engine::ObjectRef basketTabs;
  engine::ObjectRef showcaseTabs;
  std::vector<engine::ObjectRef> packetCounters;  // the labels of types 1 to 3, tagged "pack1" to "pack3"
  engine::ObjectRef basketTitle;
  engine::ObjectRef showcaseTitle;
  engine::ObjectRef chooser;
  engine::ObjectRef purchase;
  engine::ObjectRef door;  // the screen's MarketDoor that opened it, which closes it too

  void describe(engine::Members& m) override;
  void onStart() override;

  // Shows tab `tab` (0 to 4) in a list; a tab already shown is not built again.
  void showBasketTab(int tab);
  void showShowcaseTab(int tab);
  // Everything again, for the current avatar: both lists, the tab icons.
  void rebuild();
  void showPackets();
  void close();
  // Shows another catalogue than the shipped one, built again at once (the benchmarks' long tabs).
  void useCatalogue(MenuModel catalogue);
  bool closeOnBack() override {
    close();
    return true;
  }

  // Buys item `item` (1-based) of the showcase's tab, once the purchase dialog has been confirmed.
  bool buy(int item);
  ShowcaseItem* showcaseEntry(int item) const;
  const MenuModel::Objects* catalogueItem(int item) const;

 private:
  const MenuModel::Tabs* catalogueTab(int tab) const;
  int itemsIn(int tab) const;
  void buildBasket(int tab);
  void buildShowcase(int tab);
  void showTabIcons();
  void wear(int item);

  MenuModel catalogue_;
  int builtBasketTab_ = -1;
  int builtShowcaseTab_ = -1;
};

}  // namespace market
