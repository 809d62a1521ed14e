// The level screen, the game's home: the current language's titles and flag, one button per level, a
// quiet jingle and a decoration wave with a bubbling sound every 15 seconds; the ways to the category
// screen, back to the language screen, into the market and, by the back key's exit dialog, out.
#pragma once

#include "engine/media/sound.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/layout.h"

#include <array>
#include <vector>

namespace menus {

// A level's button with its label, and for levels beyond the fourth the mark that is shown with it.
struct LevelButton {
  engine::ObjectRef button;
  engine::ObjectRef label;
  engine::ObjectRef mark;
  static constexpr std::array references{engine::ReferenceMember<LevelButton>{"button", &LevelButton::button},
                                         engine::ReferenceMember<LevelButton>{"label", &LevelButton::label},
                                         engine::ReferenceMember<LevelButton>{"mark", &LevelButton::mark}};
};

class LevelScreen : public engine::Behaviour {
 public:
  static constexpr float kMusicVolume = 0.11f;
  // Levels 1 to 4 are always there; the others only when the language has them.
  static constexpr int kLevelsAlwaysShown = 4;

  engine::TemplateRef bubbleTemplate;
  engine::ObjectRef decorationLayer;
  engine::ObjectRef heading;
  engine::ObjectRef flag;
  engine::ObjectRef exitDialog;
  engine::TemplateRef gateTemplate;
  engine::ObjectRef gateLayer;
  engine::ObjectRef avatarChooser;
  std::vector<LevelButton> levelButtons;

  void describe(engine::Members& m) override;
  void onLoad() override;
  void onStart() override;
  void fixedTick() override;
  void onBack() override;

  void openLevel(int level);
  void openLanguageScreen();
  void leaveGame();

  engine::SoundPlayer& bubbling() const { return *bubbling_; }
  engine::SoundPlayer& jingle() const { return *jingle_; }

 private:
  void showLanguage();
  engine::Sequence bubbleShow();
  engine::Sequence fadeOutBubbling(float after);

  engine::SoundPlayer* bubbling_ = nullptr;
  engine::SoundPlayer* jingle_ = nullptr;
};

}  // namespace menus
