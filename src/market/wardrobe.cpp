/*
 * Keeps each avatar's clothes as comma-separated item numbers in the settings, such as "1,4,2",
 * next to a number for the item worn. Reads go through ownedItems(), which cleans the list in
 * memory and leaves the stored text alone; wornItem() and buy() build on it. buy() makes its
 * checks before it writes anything.
 */
#include "market/wardrobe.h"

#include "content/rewards.h"
#include "content/stored_keys.h"
#include "engine/core/log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

namespace market {
namespace {

// An item number as written, or nothing: "", "x", " 2" and numbers outside the tab name no item.
std::optional<int> itemFrom(std::string_view piece, int itemsInTab) {
  int item = 0;
  auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), item);
  // from_chars stops at the first character that is no digit, so "3x" yields 3 with text left
  // over; the comparison of end refuses it.
  if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  if (item < 1 || item > itemsInTab) return std::nullopt;
  return item;
}

std::string joined(const std::vector<int>& items) {
  std::string text;
  for (int item : items) text += (text.empty() ? "" : ",") + std::to_string(item);
  return text;
}

// What a warning quotes of a stored list: enough to recognise it, never the whole of a list grown huge.
std::string quotedStart(const std::string& text) {
  constexpr std::size_t kQuoted = 60;
  if (text.size() <= kQuoted) return "\"" + text + "\"";
  // A two-byte UTF-8 letter in bytes 59 and 60 moves the cut from 60 to 59, which leaves the
  // letter out whole.
  std::size_t cut = kQuoted;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a letter
  return "\"" + text.substr(0, cut) + "...\" (" + std::to_string(text.size()) + " characters)";
}

}  // namespace

std::vector<int> ownedItems(const engine::Settings& settings, int tab, int avatar, int itemsInTab) {
  std::string key = content::keys::ownedItems(tab, avatar);
  // An avatar without a stored list reads as "1", so no warning is logged for it.
  std::string text = settings.getString(key, "1");
  std::vector<int> owned;
  bool odd = false;
  // The <= lets an empty text or a trailing comma count as an empty piece: "1,4," gives 1, 4 and
  // "", and the last marks the list as odd.
  for (std::size_t begin = 0; begin <= text.size();) {
    std::size_t comma = std::min(text.find(',', begin), text.size());
    auto item = itemFrom(std::string_view(text).substr(begin, comma - begin), itemsInTab);
    // A repeated number keeps its first place and marks the list as odd too.
    if (item && std::find(owned.begin(), owned.end(), *item) == owned.end())
      owned.push_back(*item);
    else
      odd = true;
    begin = comma + 1;
  }
  if (std::find(owned.begin(), owned.end(), 1) == owned.end()) {
    odd = true;
    owned.insert(owned.begin(), 1);
  }
  if (odd)
    engine::log().warn("stored " + key + " " + quotedStart(text) + " names items the tab does not have; read as " +
                       joined(owned));
  return owned;
}

int wornItem(const engine::Settings& settings, int tab, int avatar, int itemsInTab) {
  int worn = settings.getInt(content::keys::wornItem(tab, avatar), 1);
  std::vector<int> owned = ownedItems(settings, tab, avatar, itemsInTab);
  return std::find(owned.begin(), owned.end(), worn) != owned.end() ? worn : 1;
}

// Ownership is not checked here; wornItem() checks it at each reading.
void wear(engine::Settings& settings, int tab, int avatar, int item) {
  settings.setInt(content::keys::wornItem(tab, avatar), item);
}

bool affordable(const engine::Settings& settings, const std::vector<MenuModel::Packet>& price) {
  // Indexed by packet type, with entry 0 unused. Two lines of type 2 asking 3 and 4 make 7 due,
  // which a stored count of 5 does not cover.
  std::array<long long, content::kPacketTypes + 1> due{};
  for (const MenuModel::Packet& line : price)
    if (line.packetType >= 1 && line.packetType <= content::kPacketTypes)
      due[static_cast<std::size_t>(line.packetType)] += line.packetCountForPrice;
  for (int type = 1; type <= content::kPacketTypes; ++type)
    if (content::packetCount(settings, type) < due[static_cast<std::size_t>(type)]) return false;
  return true;
}

bool buy(engine::Settings& settings, int tab, int avatar, int item, int itemsInTab,
         const std::vector<MenuModel::Packet>& price) {
  std::vector<int> owned = ownedItems(settings, tab, avatar, itemsInTab);
  if (std::find(owned.begin(), owned.end(), item) != owned.end() || !affordable(settings, price)) return false;
  owned.push_back(item);
  engine::Settings::Batch oneWrite(settings);
  settings.setString(content::keys::ownedItems(tab, avatar), joined(owned));
  // The count is read anew for each line, so a second line of the same type takes its share from
  // what the first left: 10, then 7, then 3. This relies on reads inside the batch seeing its
  // writes.
  for (const MenuModel::Packet& line : price)
    settings.setInt(content::keys::packetCount(line.packetType),
                    content::packetCount(settings, line.packetType) - line.packetCountForPrice);
  return true;
}

}  // namespace market
