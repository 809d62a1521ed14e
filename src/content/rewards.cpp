/*
 * Keeps wheel slots per language as 0 or 1 and packet counts per type, and turns a column into a
 * packet. Earning a slot only marks it: the caller finds out when a column is full and then calls
 * grantPacket, which clears the column for that language and raises the count that all languages
 * share.
 */
#include "content/rewards.h"

#include "content/stored_keys.h"
#include "engine/core/log.h"

#include <algorithm>

namespace content {

const std::array<engine::Color, kWheelColumns>& columnColours() {
  static const std::array<engine::Color, kWheelColumns> colours = {
      engine::Color{0.78039217f, 0.74509805f, 0.15686275f, 1}, engine::Color{0.18431373f, 0.61960787f, 0.105882354f, 1},
      engine::Color{0.7411765f, 0, 0.4392157f, 1}};
  return colours;
}

engine::Color unearnedColour() { return {0.5803922f, 0.5803922f, 0.5803922f, 1}; }

std::array<int, 4> columnSlots(int column) {
  return {column, column + kWheelColumns, column + 2 * kWheelColumns, column + 3 * kWheelColumns};
}

bool slotEarned(const engine::Settings& settings, int language, int slot) {
  std::string key = keys::wheelSlot(language, slot);
  auto value = storedInt(settings, key, 0);
  // An empty value differs from both numbers and returns here, so the dereference below has one to
  // read.
  if (value != 0 && value != 1) {
    engine::log().warn("stored " + key + " is neither 0 nor 1; read as not earned");
    return false;
  }
  return *value == 1;
}

void earnSlot(engine::Settings& settings, int language, int slot) {
  settings.setInt(keys::wheelSlot(language, slot), 1);
}

int packetCount(const engine::Settings& settings, int type) {
  std::string key = keys::packetCount(type);
  auto value = storedInt(settings, key, 0);
  if (!value) {
    engine::log().warn("stored " + key + " is not a number; read as 0");
    return 0;
  }
  int held = std::clamp(*value, 0, kMostPackets);
  if (held != *value) engine::log().warn("stored " + key + " is out of bounds; read as " + std::to_string(held));
  return held;
}

// Column 1 clears slots 1, 4, 7 and 10 and adds a packet of type 2.
void grantPacket(engine::Settings& settings, int language, int column) {
  int type = column + 1;
  // The count goes through packetCount, so a damaged one is brought within bounds before the
  // packet is added. At kMostPackets the slots are still cleared but the count stays.
  int packets = std::min(packetCount(settings, type) + 1, kMostPackets);
  engine::Settings::Batch oneWrite(settings);
  for (int slot : columnSlots(column)) settings.setInt(keys::wheelSlot(language, slot), 0);
  settings.setInt(keys::packetCount(type), packets);
}

void resetProgress(engine::Settings& settings) {
  engine::Settings::Batch oneWrite(settings);
  // The keys are taken from what is stored, and isWheelSlot spares those that merely share the
  // prefix.
  for (const std::string& key : settings.keysStartingWith(std::string(keys::kWheelSlotStart)))
    if (keys::isWheelSlot(key)) settings.deleteKey(key);
  for (int type = 1; type <= kPacketTypes; ++type) settings.deleteKey(keys::packetCount(type));
  for (int tab = 1; tab <= kWardrobeTabs; ++tab)
    for (int avatar = 0; avatar < kAvatars; ++avatar) {
      settings.deleteKey(keys::ownedItems(tab, avatar));
      settings.deleteKey(keys::wornItem(tab, avatar));
    }
}

}  // namespace content
