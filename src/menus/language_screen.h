// The language screen: the names of all languages in one line, one flag bubble per language, then a
// decoration wave; a tapped flag stores the language and opens the level screen two seconds later.
#pragma once

#include "content/catalogue.h"
#include "engine/scene/component.h"
#include "engine/scene/layout.h"
#include "shared/bubble_group.h"

#include <memory>
#include <string>
#include <vector>

namespace menus {

class LanguageScreen : public engine::Behaviour {
 public:
  engine::TemplateRef bubbleTemplate;
  engine::ObjectRef flagLayer;  // where the flag bubbles rise, in front of the decorations
  engine::ObjectRef decorationLayer;
  engine::ObjectRef languageLine;
  std::vector<engine::ObjectRef> stars;  // their twinkle starts after the wave

  void describe(engine::Members& m) override;
  void onStart() override;

  void chooseLanguage(int languageIndex);

  // Every language's name in catalogue order, joined by " - ".
  static std::string languageLineText(const content::Languages& languages);

 private:
  engine::Sequence showBubbles();
  void showLanguageBubble(int languageIndex, const content::Language& language);
  engine::Sequence openLevelScreenSoon();

  std::shared_ptr<shared::BubbleGroup> flags_ = std::make_shared<shared::BubbleGroup>();
};

}  // namespace menus
