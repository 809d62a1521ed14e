/*
 * Loads the clothes catalogue and rejects it unless its form is exactly what the market indexes
 * into. Reading passes the resource's text to parsing, and parsing passes the record to the check,
 * so a catalogue returned from either has been checked. The first fault throws, with the path of
 * the member at fault.
 */
#include "market/market_catalogue.h"

#include "engine/scene/runtime.h"

#include <set>

namespace market {
namespace {

// Being noreturn, it lets callers use a value right after the test that guards it.
[[noreturn]] void broken(const std::string& where, const std::string& what) {
  throw MarketCatalogueError("the market catalogue \"menues\": " + where + ": " + what);
}

void checkPrice(const MenuModel::Objects& item, const std::string& where) {
  if (item.Packets.empty() || item.Packets.size() > 3) broken(where + ".Packets", "expected one to three price lines");
  std::set<int> types;
  for (std::size_t i = 0; i < item.Packets.size(); ++i) {
    const MenuModel::Packet& line = item.Packets[i];
    std::string at = where + ".Packets[" + std::to_string(i) + "]";
    if (line.packetType < 1 || line.packetType > 3) broken(at + ".packetType", "expected 1, 2 or 3");
    if (line.packetCountForPrice < 1) broken(at + ".packetCountForPrice", "expected at least 1");
    // insert() reports false for a type already seen: lines of types 1 and 2 pass, two lines of
    // type 1 do not.
    if (!types.insert(line.packetType).second) broken(at + ".packetType", "named twice in one price");
  }
}

}  // namespace

void checkMarketCatalogue(const MenuModel& catalogue) {
  const char* names[] = {"kiz", "erkek"};
  // Must come first, since the loop below indexes both groups without further tests.
  if (catalogue.groups.size() != 2) broken("groups", "expected the girl's and the boy's group");
  for (std::size_t g = 0; g < 2; ++g) {
    const MenuModel::Groups& group = catalogue.groups[g];
    std::string where = "groups[" + std::to_string(g) + "]";
    // A group's index is the avatar number, so swapped groups are refused even if both are
    // complete.
    if (group.name != names[g]) broken(where + ".name", std::string("expected \"") + names[g] + "\"");
    if (group.tabs.size() != kTabs) broken(where + ".tabs", "expected five tabs");
    for (std::size_t t = 0; t < group.tabs.size(); ++t) {
      const auto& objects = group.tabs[t].objects;
      std::string tab = where + ".tabs[" + std::to_string(t) + "].objects";
      if (objects.empty()) broken(tab, "expected the item owned from the start, at least");
      // The path grows with each level, so a fault reads like
      // "groups[1].tabs[0].objects[2].Packets[0].packetType".
      for (std::size_t k = 0; k < objects.size(); ++k) checkPrice(objects[k], tab + "[" + std::to_string(k) + "]");
    }
  }
}

MenuModel readMarketCatalogue() {
  auto text = engine::runtime().resources().text("menues");
  if (!text) broken("resource", "missing");
  return parseMarketCatalogue(*text);
}

MenuModel parseMarketCatalogue(std::string_view text) {
  std::string error;
  auto catalogue = engine::parseRecord<MenuModel>(text, &error);
  if (!catalogue) broken("resource", error);
  checkMarketCatalogue(*catalogue);
  // Moves the record out of the optional, which is about to go, instead of copying all its lists.
  return std::move(*catalogue);
}

}  // namespace market
