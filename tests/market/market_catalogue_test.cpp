// The market catalogue's form: what the market relies on, checked when the game starts, naming the member
// that is wrong.
#include "market/market_catalogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace market {
namespace {

// Builds an object from pairs of packet type and count, kept in the order given. It checks
// nothing, so the cases below can also use it for prices the check must refuse.
MenuModel::Objects item(const std::vector<std::pair<int, int>>& price) {
  MenuModel::Objects made;
  for (auto [type, count] : price) made.Packets.push_back({type, count});
  return made;
}

// The girl's group comes first and tab numbers start at 1. The three objects of a tab carry prices
// of one, two and three lines, so the allowed lengths are all present, and the cases below can
// count on objects[1] having a price to clear.
MenuModel wellFormed() {
  MenuModel catalogue;
  for (const char* name : {"kiz", "erkek"}) {
    MenuModel::Groups group;
    group.name = name;
    for (int t = 1; t <= kTabs; ++t)
      group.tabs.push_back({t, {item({{1, 1}}), item({{2, 1}, {3, 1}}), item({{1, 1}, {2, 1}, {3, 1}})}});
    catalogue.groups.push_back(group);
  }
  return catalogue;
}

TEST(MarketCatalogue, AWellFormedOnePasses) { EXPECT_NO_THROW(checkMarketCatalogue(wellFormed())); }

TEST(MarketCatalogue, WhatTheMarketReliesOnIsCheckedAndNamed) {
  struct Case {
    std::function<void(MenuModel&)> breakIt;
    std::string mention;
  };
  // A case changes one thing in a good catalogue. Its mention is a part of the expected message,
  // so the path may be cut short at the front.
  const std::vector<Case> cases = {
      {[](MenuModel& m) { m.groups.pop_back(); }, "groups: expected the girl's and the boy's group"},
      {[](MenuModel& m) { std::swap(m.groups[0], m.groups[1]); }, "groups[0].name"},
      {[](MenuModel& m) { m.groups[1].tabs.pop_back(); }, "groups[1].tabs: expected five tabs"},
      {[](MenuModel& m) { m.groups[0].tabs[2].objects.clear(); }, "groups[0].tabs[2].objects"},
      {[](MenuModel& m) { m.groups[0].tabs[0].objects[1].Packets.clear(); }, "tabs[0].objects[1].Packets"},
      {[](MenuModel& m) {
         m.groups[0].tabs[0].objects[0] = item({{1, 1}, {2, 1}, {3, 1}, {1, 1}});
       },
       "objects[0].Packets: expected one to three"},
      {[](MenuModel& m) {
         m.groups[1].tabs[4].objects[0] = item({{4, 1}});
       },
       "Packets[0].packetType: expected 1, 2 or 3"},
      {[](MenuModel& m) {
         m.groups[1].tabs[4].objects[0] = item({{2, 0}});
       },
       "Packets[0].packetCountForPrice"},
      {[](MenuModel& m) {
         // Both lines are valid alone; it is the second one, naming type 2 again, that must be
         // reported.
         m.groups[1].tabs[4].objects[2] = item({{2, 1}, {2, 1}});
       },
       "Packets[1].packetType: named twice"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A new catalogue for each case keeps one case's damage out of the next.
    MenuModel broken = wellFormed();
    cases[i].breakIt(broken);
    try {
      checkMarketCatalogue(broken);
      // This failure does not end the test, so the remaining cases still run.
      ADD_FAILURE() << "case " << i << " passed: " << cases[i].mention;
    } catch (const MarketCatalogueError& e) {
      EXPECT_NE(std::string(e.what()).find(cases[i].mention), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("\"menues\""), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace market
