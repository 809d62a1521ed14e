// The market catalogue, shipped as the resource "menues": for each avatar (group 0 the girl "kiz", group 1
// the boy "erkek") five tabs of clothes, each item with its price in packets. Filled from JSON by member
// name; the field names are the JSON keys.
#pragma once

#include "content/rewards.h"
#include "engine/core/json_record.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace market {

struct MenuModel {
  struct Packet {
    int packetType = 0;  // 1, 2 or 3
    int packetCountForPrice = 0;
    static constexpr auto jsonFields =
        std::make_tuple(engine::member("packetType", &Packet::packetType),
                        engine::member("packetCountForPrice", &Packet::packetCountForPrice));
  };

  struct Objects {
    std::string imageName;
    std::vector<Packet> Packets;  // the price: one to three lines
    static constexpr auto jsonFields =
        std::make_tuple(engine::member("imageName", &Objects::imageName), engine::member("Packets", &Objects::Packets));
  };

  struct Tabs {
    int id = 0;
    std::vector<Objects> objects;  // item number k is objects[k - 1]
    static constexpr auto jsonFields =
        std::make_tuple(engine::member("id", &Tabs::id), engine::member("objects", &Tabs::objects));
  };

  struct Groups {
    std::string name;  // the folder and prefix of the group's pictures
    std::vector<Tabs> tabs;
    static constexpr auto jsonFields =
        std::make_tuple(engine::member("name", &Groups::name), engine::member("tabs", &Groups::tabs));
  };

  std::vector<Groups> groups;  // index: the avatar number
  static constexpr auto jsonFields = std::make_tuple(engine::member("groups", &MenuModel::groups));
};

inline constexpr int kTabs = content::kWardrobeTabs;

// The shipped file is ours: a catalogue that is missing, does not read, or lacks a group, a tab or a price
// the market relies on stops the game at start with a message naming the member.
struct MarketCatalogueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads and checks the resource "menues". Throws MarketCatalogueError.
MenuModel readMarketCatalogue();
// Reads and checks a catalogue's text. Throws MarketCatalogueError.
MenuModel parseMarketCatalogue(std::string_view text);
// Checks a catalogue's form; throws MarketCatalogueError naming the first member that is wrong.
void checkMarketCatalogue(const MenuModel& catalogue);

}  // namespace market
