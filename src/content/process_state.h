// The process-wide fields through which the screens hand state to one another. They live from process
// start to its end and keep their values across scene changes; all other objects die with their scene.
// Each struct bears the name of the behaviour class that declares the fields, and that behaviour (in its
// own layer) derives from it, so the game reads and writes them as `MainScript::pressBubble` everywhere.
// The one-shot requests (`CategoryScript::changeVolumeAudio`, `PizzaScript::updatePart`,
// `AvatarController::changeClothes`) are raised by one side and cleared by the receiver when it acts.
#pragma once

#include "content/catalogue.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace state {

struct SplashScript {
  static inline const std::string KEY_LANGUAGE = "selectedLang";
  static inline const std::string KEY_FIRSTOPEN = "firstOpen";
};

struct LevelControllerScript {
  // Unset (null) until a catalogue has been read; never changed in place afterwards.
  static inline std::shared_ptr<const content::Languages> languages;
  static inline int currentLanguage = 0;
  static inline int level = 1;  // 1-based
  static inline bool playTopluBaloncuk = false;
};

struct CategoryScript {
  static inline std::optional<std::vector<content::CategoryModel::Level>> levelsInfo;
  static inline std::optional<content::CategoryModel::Level> currentlevelInfo;
  static inline int category_number = 0;  // 0-based
  static inline bool changeVolumeAudio = false;
};

struct MainScript {
  static inline bool notPressAny = false;
  static inline bool pressBubble = false;
  static inline bool notBurnBubble = false;
  static inline bool playsubcategorySound = false;
  static inline int avatarNumber = 1;  // 0 the girl, 1 the boy
  static inline bool playSound = false;
  static inline bool isOpen = false;
};

struct colliderScriptBottom {
  static inline int countCollision = 0;  // -1: the floor is silent
};

struct PizzaScript {
  static inline bool updatePart = false;
};

// The market catalogue itself (`MarketController.avatarsInfo`) is declared beside its records in market.
struct MarketController {
  static inline int seletectedTabForSepet = 0;
  static inline int selectedTabForVitrin = 0;
  static inline bool hasScreenAvatarButton = true;
};

struct buyControl {
  static inline int buyclotheIndex = 0;
};

struct AvatarController {
  static inline std::optional<std::array<int, 5>> indexs;
  static inline bool changeClothes = false;
};

struct PriceDialogControl {
  static inline bool isOpen = false;
  static inline bool isMarketOpen = false;
};

struct Version_Control {
  static inline bool hasExit = false;
  static inline bool runFirst = false;
};

// The current language's record, or null when there is no catalogue or the index is outside it.
const content::CategoryModel::LanguageModel* currentLanguage();

}  // namespace state
