// The language screen: the names of all languages in one line, one flag bubble per language, then a
// decoration wave; a tapped flag stores the language and opens the level screen two seconds later.
#pragma once

#include "content/catalogue.h"
#include "engine/component.h"
#include "engine/layout.h"
#include "engine/sound.h"

#include <string>
#include <vector>

namespace menus {

class IntroScript : public engine::Behaviour {
 public:
  engine::TemplateRef objectPrefab;
  std::vector<engine::ObjectRef> objectX;
  engine::SoundPlayer* audio = nullptr;

  void onStart() override;
  void describe(engine::Members& m) override;

  engine::Sequence playIntro();
  engine::Sequence create(int others_count);
  void gotoLevel(int languageIndex);
  engine::Sequence Load_scene(float time);

  // Every language's name in catalogue order, joined by " - ".
  static std::string languageLine();

 private:
  void createLanguageBubble(int languageIndex, const content::CategoryModel::LanguageModel& language);
};

}  // namespace menus
