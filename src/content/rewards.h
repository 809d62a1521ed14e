// The rewards in the stored settings: the wheel's twelve slots per language (slot = (row - 1) x 3 + the
// quiz's place, where levels 1 to 4 are rows 1 to 4 and levels 5 to 8 earn in those rows again; column c
// holds slots c, c + 3, c + 6, c + 9 and yields packets of type c + 1), and the
// packet counts of the three types, shared by every language. A stored value that is not what it should
// be reads as nothing earned, or as a count within bounds, with one line in the log.
#pragma once

#include "engine/core/math.h"
#include "engine/io/settings.h"

#include <array>

namespace content {

inline constexpr int kWheelSlots = 12;
inline constexpr int kWheelColumns = 3;
inline constexpr int kPacketTypes = 3;
inline constexpr int kMostPackets = 1'000'000;
// The wardrobe's tabs (1 to 5) and the avatars (0 the girl, 1 the boy).
inline constexpr int kWardrobeTabs = 5;
inline constexpr int kAvatars = 2;

// The colour of an earned slot of each column (its packet's), and of an unearned one, wherever slots show.
const std::array<engine::Color, kWheelColumns>& columnColours();
engine::Color unearnedColour();

inline constexpr int kWheelRows = kWheelSlots / kWheelColumns;

// The slot a perfect round of this quiz earns. The wheel has a row for each of the first four levels; a
// later level earns in the row of the level four before it (level 6 in level 2's), so that every perfect
// round fills a slice the child sees, and the slots that levels 1 to 4 have always stored stay theirs.
inline int wheelSlotOf(int level, int quizIndex) { return ((level - 1) % kWheelRows) * kWheelColumns + quizIndex; }
// The slots of a column, from the first level's down.
std::array<int, 4> columnSlots(int column);

bool slotEarned(const engine::Settings& settings, int language, int slot);
void earnSlot(engine::Settings& settings, int language, int slot);
int packetCount(const engine::Settings& settings, int type);

// A full column becomes a packet: its four slots are cleared and one packet of the column's type added,
// in one write, so that a stop at any moment keeps all of it or none.
void grantPacket(engine::Settings& settings, int language, int column);

// A fresh start of the rewards: the wheel slots of every language ever stored (also those that today's
// catalogue no longer lists), the packet counts and the clothes bought with them (owned and worn) go, in
// one write. The language, the avatar and the parents' settings stay.
void resetProgress(engine::Settings& settings);

}  // namespace content
