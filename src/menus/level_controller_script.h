// The level screen, the game's home: the current language's titles and flag, one button per level, a
// quiet jingle and a decoration wave with a bubbling sound every 15 seconds; the ways to the category
// screen, back to the language screen, into the market and, by the back key's exit dialog, out.
#pragma once

#include "content/process_state.h"
#include "engine/component.h"
#include "engine/layout.h"
#include "engine/sound.h"

namespace menus {

class LevelControllerScript : public engine::Behaviour, public state::LevelControllerScript {
 public:
  // The layout has buttons for eight levels.
  static constexpr int kLevelButtons = 8;

  engine::TemplateRef marketPrefab;
  engine::TemplateRef objectPrefab;
  engine::SoundPlayer* audio = nullptr;
  engine::SoundPlayer* audioSorvani = nullptr;
  float audioVolume = 0.11f;
  int vers = 1;

  void onLoad() override;
  void onStart() override;
  void fixedTick() override;
  void onBack() override;
  void describe(engine::Members& m) override;

  engine::Sequence bubbleshow();
  engine::Sequence playClip(engine::SoundClipRef clip);
  engine::Sequence stopAt(float timetoStop);
  engine::Sequence create(int others_count);

  void gotoCategory(int level_number);
  void gotoIntro();
  void openMarket();
  void DestroyMarket();
  void ExitGame();

 private:
  void changeNames();
  bool offersAvatarChooser() const { return vers % 2 == 0; }
};

}  // namespace menus
