// The keys of the stored settings. Devices keep values under them, so their spelling never changes.
#pragma once

#include <string>

namespace content::keys {

inline const std::string firstOpen = "firstOpen";            // non-zero once a language has been chosen
inline const std::string selectedLanguage = "selectedLang";  // the chosen language's index
inline const std::string avatar = "AvatarNumber";            // 0 the girl, 1 the boy
inline const std::string contentVersion = "JsonVersion";     // the catalogue's version; -1 when none is known

// A slot of the reward wheel, earned by a round without a wrong answer: "lang" + L + "pizzaPart" + s.
inline std::string wheelSlot(int language, int slot) {
  return "lang" + std::to_string(language) + "pizzaPart" + std::to_string(slot);
}

}  // namespace content::keys
