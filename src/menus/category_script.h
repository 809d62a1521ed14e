// The category screen: the chosen level's name and its quizzes, section music, a decoration wave, then
// the preset bubbles burst open one after the other. A tap speaks the quiz's name and opens the game
// screen two seconds later; the back key and the back button return to the level screen.
#pragma once

#include "content/process_state.h"
#include "engine/component.h"
#include "engine/layout.h"
#include "engine/sound.h"

#include <string>
#include <vector>

namespace menus {

class CategoryScript : public engine::Behaviour, public state::CategoryScript {
 public:
  using engine::Behaviour::start;

  engine::TemplateRef objectPrefab;
  std::vector<engine::ObjectRef> objectX;
  engine::TemplateRef priceDialogPrefab;
  engine::SoundPlayer* audio = nullptr;
  bool ispressed = false;

  void onStart() override;
  void fixedTick() override;
  void onBack() override;
  void describe(engine::Members& m) override;

  void setCategories();
  engine::Sequence playIntro();
  engine::Sequence create(int others_count);
  engine::Sequence start(int number);
  void startAnimation(int number);
  void gotoGame(int category_num);
  engine::Sequence Load_scene(float time);
  void backToLevelScreen();
  void openPriceDialog();

 private:
  void LoadDataFromJson();
  engine::Sequence speakAndOpenGame(std::string soundFileName);
};

}  // namespace menus
