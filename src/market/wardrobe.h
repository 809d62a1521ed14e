// The wardrobe in the stored settings: for each avatar and tab, the items owned (in order of purchase,
// item 1 from the start) and the item worn. A stored value that does not read as it should is read
// leniently: item 1 stays owned, pieces that name no item of the tab are passed over, and a worn item that
// is not owned shows item 1.
#pragma once

#include "engine/io/settings.h"
#include "market/market_catalogue.h"

#include <vector>

namespace market {

// The owned items of tab `tab` (1 to 5) for avatar `avatar`, item numbers from 1 to `itemsInTab`.
std::vector<int> ownedItems(const engine::Settings& settings, int tab, int avatar, int itemsInTab);
int wornItem(const engine::Settings& settings, int tab, int avatar, int itemsInTab);
void wear(engine::Settings& settings, int tab, int avatar, int item);

// Whether the stored packets cover the price, type by type (two lines of one type add up).
bool affordable(const engine::Settings& settings, const std::vector<MenuModel::Packet>& price);
// Adds the item to the owned list and takes its price off the packet counts, in one write. Nothing when
// the item is owned already or the price is not covered; false then.
bool buy(engine::Settings& settings, int tab, int avatar, int item, int itemsInTab,
         const std::vector<MenuModel::Packet>& price);

}  // namespace market
