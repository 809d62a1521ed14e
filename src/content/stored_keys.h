// The keys of the stored settings. Devices keep values under them, so their spelling never changes.
#pragma once

#include "engine/io/settings.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace content::keys {

inline const std::string kFirstOpen = "firstOpen";            // non-zero once a language has been chosen
inline const std::string kSelectedLanguage = "selectedLang";  // the chosen language's index
inline const std::string kAvatar = "AvatarNumber";            // 0 the girl, 1 the boy
inline const std::string kContentVersion = "JsonVersion";     // the catalogue's version; -1 when none is known

// Set in the parents' corner.
inline const std::string kMusicVolume = "musicVolume";  // percent, 0 to 100
inline const std::string kSoundVolume = "soundVolume";  // speech and effects, percent, 0 to 100
inline const std::string kWordAgain = "wordAgain";      // 1: an unanswered question's word is said again
// 1: after a wrong answer the right picture is shown and its word said again.
inline const std::string kShowRightAnswer = "showRightAnswer";

// A slot of the reward wheel, earned by a round without a wrong answer: "lang" + L + "pizzaPart" + s.
inline constexpr std::string_view kWheelSlotStart = "lang";
inline std::string wheelSlot(int language, int slot) {
  return std::string(kWheelSlotStart) + std::to_string(language) + "pizzaPart" + std::to_string(slot);
}
// Whether a stored key is a wheel slot of any language: slots stay stored for languages that a later
// catalogue no longer lists.
inline bool isWheelSlot(std::string_view key) {
  auto isNumber = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  constexpr std::string_view kSlotPart = "pizzaPart";
  if (!key.starts_with(kWheelSlotStart)) return false;
  key.remove_prefix(kWheelSlotStart.size());
  std::size_t slotPart = key.find(kSlotPart);
  return slotPart != std::string_view::npos && isNumber(key.substr(0, slotPart)) &&
         isNumber(key.substr(slotPart + kSlotPart.size()));
}
// The count of packets of type t (1 to 3), shared by every language and both avatars.
inline std::string packetCount(int type) { return "packetType" + std::to_string(type); }
// The items owned in tab T (1 to 5) for avatar A: item numbers joined by ",", "1" when none was bought.
inline std::string ownedItems(int tab, int avatarNumber) {
  return "sepetTab_" + std::to_string(tab) + "_Images" + std::to_string(avatarNumber);
}
// The item worn from tab T for avatar A (no separator before "Secilen": devices hold the keys so).
inline std::string wornItem(int tab, int avatarNumber) {
  return "sepetTab_" + std::to_string(tab) + "Secilen" + std::to_string(avatarNumber);
}

}  // namespace content::keys

namespace content {

// A stored integer: the fallback when the key is absent, nothing when it holds something else (a text).
inline std::optional<int> storedInt(const engine::Settings& settings, const std::string& key, int fallback) {
  if (!settings.hasKey(key)) return fallback;
  return settings.findInt(key);
}

}  // namespace content
