// The shipped market catalogue "menues" keeps what the market relies on without checking it (two avatars,
// five tabs, prices of one to three lines) and our own price rules, and every item it lists has been drawn.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Pictures are looked up under this same folder, so the catalogue is checked against the resources
// that lie beside it.
const fs::path kResources = fs::path(BUBBLEQUIZ_ASSET_DIR) / "resources";
const fs::path kShippedMarketCatalogue = kResources / "menues.json";

// The market shows the avatar number's group and asks for the tab icons by these names, whatever the
// catalogue calls its groups.
const std::vector<std::string> kAvatarNames{"kiz", "erkek"};
// The number of tabs is exact, while the number of items below is a minimum: a tab may list more
// than six as long as each has its pictures.
constexpr std::size_t kTabCount = 5;
constexpr std::size_t kItemsPerTab = 6;

// A missing file gives the parser empty input, and the exception it throws fails the test.
Json readJson(const fs::path& path) {
  std::ifstream file(path);
  return Json::parse(file);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line + "\n";
  }
  return text;
}

// NOLINTBEGIN(performance-inefficient-string-concatenation): a fault's message reads best as one sum
class MarketCatalogueChecker {
 public:
  // Pictures listed here count as missing, so that a test can take one away without touching the assets.
  explicit MarketCatalogueChecker(std::set<std::string> missingPictures = {})
      : missingPictures_(std::move(missingPictures)) {}

  std::vector<std::string> check(const Json& document) {
    faults_.clear();
    const Json& groups = document.at("groups");
    expect(groups.size() == kAvatarNames.size(), "there are " + std::to_string(groups.size()) + " groups");
    // Stops at the shorter of the two lists, so a group too few or too many shows up as the count
    // fault above and the groups that have a counterpart are still checked.
    for (std::size_t a = 0; a < groups.size() && a < kAvatarNames.size(); ++a) {
      checkGroup(groups[a], kAvatarNames[a]);
    }
    return faults_;
  }

 private:
  void expect(bool holds, const std::string& fault) {
    if (!holds) {
      faults_.push_back(fault);
    }
  }

  // A resource path without extension, found as the game finds pictures: a PNG, else an SVG.
  void expectPicture(const std::string& path, const std::string& where) {
    // The set of missing pictures is compared with the path as the callers build it, without an
    // extension, such as "Sprites/kiz/kiz_4_6".
    const bool drawn =
        fs::is_regular_file(kResources / (path + ".png")) || fs::is_regular_file(kResources / (path + ".svg"));
    expect(drawn && !missingPictures_.contains(path), where + ": no picture " + path);
  }

  void checkGroup(const Json& group, const std::string& avatar) {
    // The catalogue's own name is used for the item pictures in checkTab, and the expected avatar
    // name for the tab icons. With the two groups swapped, the name check below reports it.
    const std::string name = group.value("name", "");
    expect(name == avatar, "group " + avatar + " is named \"" + name + "\"");
    const Json& tabs = group.at("tabs");
    expect(tabs.size() == kTabCount, avatar + " has " + std::to_string(tabs.size()) + " tabs");
    for (std::size_t t = 0; t < tabs.size(); ++t) {
      const std::string tabNumber = std::to_string(t + 1);
      const std::string where = avatar + " tab " + tabNumber;
      // The preview of a tab's first item doubles as the tab's icon, so for the second tab of
      // erkek this is "Sprites/erkek/erkek_2_1_sample". checkTab asks for the same picture again,
      // and if it is missing both faults appear.
      expectPicture("Sprites/" + avatar + "/" + avatar + "_" + tabNumber + "_1_sample", where + " icon");
      checkTab(tabs[t].at("objects"), name, tabNumber, where);
    }
  }

  void checkTab(const Json& objects, const std::string& group, const std::string& tabNumber, const std::string& where) {
    expect(objects.size() >= kItemsPerTab, where + " has only " + std::to_string(objects.size()) + " items");
    std::set<std::size_t> lineCounts;
    std::set<int> singlePacketTypes;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      // The name follows from the position, counted from 1: the sixth item in the fourth tab of
      // kiz is "kiz_4_6". Moving an item within its tab therefore means renaming it and its
      // pictures.
      const std::string picture = group + "_" + tabNumber + "_" + std::to_string(i + 1);
      const std::string itemWhere = where + " item " + std::to_string(i + 1);
      expect(objects[i].value("imageName", "") == picture, itemWhere + " is named for another item's pictures");
      expectPicture("Sprites/" + group + "/" + picture, itemWhere);
      expectPicture("Sprites/" + group + "/" + picture + "_sample", itemWhere + " preview");
      const Json& packets = objects[i].at("Packets");
      const std::set<int> types = checkPrice(packets, itemWhere);
      // The first item is owned from the start and so is nothing to buy. It is left out of the
      // tallies below, or its single line could hide that no item for sale has such a price.
      if (i == 0) {
        expect(packets.size() == 1,
               itemWhere + ", owned from the start, has a price of " + std::to_string(packets.size()) + " lines");
        continue;
      }
      lineCounts.insert(packets.size());
      // The set is empty when the one line names an unknown type, and begin() of an empty set must
      // not be read, so both sizes are tested.
      if (packets.size() == 1 && types.size() == 1) {
        singlePacketTypes.insert(*types.begin());
      }
    }
    // Whichever column a child completes first, its packet buys something here.
    for (int type = 1; type <= 3; ++type) {
      expect(singlePacketTypes.contains(type),
             where + " has nothing to buy for a single packet of type " + std::to_string(type));
    }
    // Prices of one line need no test here, since the loop above already demands three of them.
    for (std::size_t lines : {2, 3}) {
      expect(lineCounts.contains(lines), where + " has no price of " + std::to_string(lines) + " lines");
    }
  }

  // The packet types a price names; one packet each, so no item costs more than a language earns.
  std::set<int> checkPrice(const Json& packets, const std::string& where) {
    // An empty price is reported here and then gives an empty set, because the loop has nothing to
    // go over.
    expect(!packets.empty() && packets.size() <= 3,
           where + " has a price of " + std::to_string(packets.size()) + " lines");
    std::set<int> types;
    for (const auto& line : packets) {
      const Json& type = line.at("packetType");
      const Json& count = line.at("packetCountForPrice");
      // The integer test comes first because get<int>() throws on text, and && stops before
      // reaching it. The type "2" as text is thus reported as a fault.
      const bool typeKnown = type.is_number_integer() && type.get<int>() >= 1 && type.get<int>() <= 3;
      // dump() writes the value as JSON, quotes included, so the message tells the text "2" from
      // the number 2.
      expect(typeKnown, where + " asks for packet type " + type.dump());
      expect(count.is_number_integer() && count.get<int>() == 1,
             where + " asks for " + count.dump() + " packets of a type");
      // Only known types enter the set, so the caller can rely on every value in it being from 1
      // to 3.
      if (typeKnown) {
        expect(types.insert(type.get<int>()).second, where + " names packet type " + type.dump() + " twice");
      }
    }
    return types;
  }

  std::set<std::string> missingPictures_;
  std::vector<std::string> faults_;
};
// NOLINTEND(performance-inefficient-string-concatenation)

TEST(ShippedMarketCatalogue, KeepsTheMarketRulesAndHasEveryPicture) {
  const auto faults = MarketCatalogueChecker().check(readJson(kShippedMarketCatalogue));
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// The checker must see the faults it is there for, each by its own rule, or the test above proves nothing.
TEST(MarketCatalogueRules, TheCheckerFindsBrokenCatalogues) {
  // expectedFault is a piece of the message, not the whole of it. missingPictures has a default,
  // so only the cases that take a picture away have to give it.
  struct Case {
    std::string name;
    std::function<void(Json&)> breakIt;
    std::string expectedFault;
    std::set<std::string> missingPictures = {};
  };
  // Indexes here start at 0 but the messages count from 1: tab(d, 1, 3) is what a fault calls
  // "erkek tab 4". The reference return lets a case change the document itself.
  auto tab = [](Json& document, int avatar, int tabIndex) -> Json& {
    return document["groups"][avatar]["tabs"][tabIndex]["objects"];
  };
  auto price = [&](Json& document, int avatar, int tabIndex, int item) -> Json& {
    return tab(document, avatar, tabIndex)[item]["Packets"];
  };
  auto line = [](int type, int count) { return Json{{"packetType", type}, {"packetCountForPrice", count}}; };
  // The item to buy (not item 1) whose price is one packet of the given type.
  auto singlePacketItem = [&](Json& document, int avatar, int tabIndex, int type) -> Json& {
    Json& objects = tab(document, avatar, tabIndex);
    // Starts at 1 to pass over the owned item, which the checker does not tally; breaking that one
    // would not bring out the expected fault.
    for (std::size_t i = 1; i < objects.size(); ++i) {
      if (objects[i]["Packets"].size() == 1 && objects[i]["Packets"][0]["packetType"] == type) {
        return objects[i];
      }
    }
    // Without a match there is nothing to break, and throwing says so plainly instead of leaving a
    // case that changed nothing.
    throw std::runtime_error("the shipped catalogue has no single-packet item of this type to break");
  };
  // Some cases lean on the shipped data. The one for type 2 lengthens just the first matching
  // item, so its fault appears only while that tab has a single such item.
  const std::vector<Case> cases{
      {"the boy's group left out", [](Json& d) { d["groups"].erase(1); }, "there are 1 groups"},
      {"the groups swapped", [](Json& d) { std::swap(d["groups"][0], d["groups"][1]); },
       "group kiz is named \"erkek\""},
      {"a tab too few", [](Json& d) { d["groups"][0]["tabs"].erase(4); }, "kiz has 4 tabs"},
      {"five items in a tab", [&](Json& d) { tab(d, 1, 3).erase(5); }, "erkek tab 4 has only 5 items"},
      {"an item without a price", [&](Json& d) { price(d, 0, 1, 4) = Json::array(); },
       "kiz tab 2 item 5 has a price of 0 lines"},
      {"a price of four lines", [&](Json& d) { price(d, 0, 1, 5).push_back(line(1, 1)); },
       "kiz tab 2 item 6 has a price of 4 lines"},
      {"packet type 4", [&](Json& d) { price(d, 1, 0, 3)[0]["packetType"] = 4; },
       "erkek tab 1 item 4 asks for packet type 4"},
      {"packet type as text", [&](Json& d) { price(d, 1, 0, 3)[0]["packetType"] = "2"; }, "asks for packet type \"2\""},
      {"two packets in one line", [&](Json& d) { price(d, 0, 4, 1)[0]["packetCountForPrice"] = 2; },
       "kiz tab 5 item 2 asks for 2 packets"},
      {"one type named twice", [&](Json& d) { price(d, 1, 2, 1).push_back(price(d, 1, 2, 1)[0]); },
       "erkek tab 3 item 2 names packet type"},
      {"the owned item with two lines", [&](Json& d) { price(d, 0, 3, 0).push_back(line(3, 1)); },
       "kiz tab 4 item 1, owned from the start"},
      {"no single-packet item of type 2",
       [&](Json& d) { singlePacketItem(d, 1, 4, 2)["Packets"].push_back(line(3, 1)); },
       "erkek tab 5 has nothing to buy for a single packet of type 2"},
      {"no three-line price in a tab",
       [&](Json& d) {
         // Cuts every three-line price in the tab to two lines; a single one left would still
         // satisfy the rule.
         for (auto& item : tab(d, 0, 2)) {
           if (item["Packets"].size() == 3) item["Packets"].erase(2);
         }
       },
       "kiz tab 3 has no price of 3 lines"},
      {"an item named for another's pictures", [&](Json& d) { tab(d, 0, 0)[1]["imageName"] = "kiz_1_3"; },
       "kiz tab 1 item 2 is named for"},
      {"a seventh item nobody drew",
       [&](Json& d) {
         // Copied out before the push_back, because growing the array may move its elements. The
         // copy keeps a valid price and gets the name its new position calls for, so what it lacks
         // is its pictures.
         Json seventh = tab(d, 1, 1)[5];
         seventh["imageName"] = "erkek_2_7";
         tab(d, 1, 1).push_back(seventh);
       },
       "erkek tab 2 item 7: no picture Sprites/erkek/erkek_2_7"},
      {"a preview missing", [](Json&) {}, "no picture Sprites/kiz/kiz_3_4_sample", {"Sprites/kiz/kiz_3_4_sample"}},
      {"a worn picture missing", [](Json&) {}, "kiz tab 4 item 6: no picture", {"Sprites/kiz/kiz_4_6"}},
      {"a tab icon missing", [](Json&) {}, "erkek tab 2 icon", {"Sprites/erkek/erkek_2_1_sample"}},
  };
  const Json shipped = readJson(kShippedMarketCatalogue);
  for (const auto& [name, breakIt, expectedFault, missingPictures] : cases) {
    // Each case works on its own copy, so the faults found come from one change alone.
    Json broken = shipped;
    breakIt(broken);
    const std::string faults = joined(MarketCatalogueChecker(missingPictures).check(broken));
    // Other faults may come along, since one change can break several rules; the case only asks
    // that its own is among them.
    EXPECT_NE(faults.find(expectedFault), std::string::npos) << name << ": expected \"" << expectedFault << "\" among\n"
                                                             << faults;
  }
}

}  // namespace
