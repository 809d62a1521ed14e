#include "menus/language_screen.h"

#include "content/game_session.h"
#include "content/media_cache.h"
#include "content/scenes.h"
#include "engine/interface/animator.h"
#include "engine/media/label.h"
#include "engine/media/sound.h"
#include "engine/scene/runtime.h"
#include "shared/bubble.h"
#include "shared/decoration_wave.h"

namespace menus {

void LanguageScreen::describe(engine::Members& m) {
  m.required("bubbleTemplate", bubbleTemplate);
  m.required("flagLayer", flagLayer);
  m.required("decorationLayer", decorationLayer);
  m.required("languageLine", languageLine);
  m.field("stars", stars);
  m.operation("chooseLanguage", this, &LanguageScreen::chooseLanguage);
}

std::string LanguageScreen::languageLineText(const content::Languages& languages) {
  std::string line;
  for (const content::Language& language : languages) {
    if (!line.empty()) line += " - ";
    line += language.language;
  }
  return line;
}

void LanguageScreen::onStart() {
  engine::SoundPlayer& music = engine::soundPlayerOf(object());
  music.mix = engine::SoundMix::Music;
  music.clip = engine::soundClip("Sounds/bolumloop");
  music.loop = true;
  music.play();
  const auto& catalogue = content::session().catalogue();
  engine::setLabelText(languageLine.get(), catalogue ? languageLineText(*catalogue) : "");
  // A popped flag stays where it was, so the child sees the choice it made.
  flags_->tokenParent = flagLayer;
  flags_->tokensStayPut = true;
  start(showBubbles());
}

engine::Sequence LanguageScreen::showBubbles() {
  flags_->popsOpen = true;
  // Held here, so that the catalogue these bubbles show lives as long as the sequence.
  auto languages = content::session().catalogue();
  int count = languages ? static_cast<int>(languages->size()) : 0;
  for (int j = 0; j < count; ++j) {
    showLanguageBubble(j, (*languages)[static_cast<std::size_t>(j)]);
    co_await engine::wait(1.333);
  }
  co_await engine::wait(0.333);
  co_await shared::decorationWave(bubbleTemplate, decorationLayer, {50, 4, 7.0f, 0.111});
  for (const engine::ObjectRef& star : stars)
    if (auto* twinkle = star ? star->get<engine::Animator>() : nullptr) {
      twinkle->enabled = true;
      twinkle->speed = 1.5f;
    }
}

void LanguageScreen::showLanguageBubble(int languageIndex, const content::Language& language) {
  engine::Object* layer = flagLayer.get();
  shared::Bubble* bubble = layer ? shared::makeBubble(bubbleTemplate, *layer) : nullptr;
  if (!bubble) return;
  start(content::showPicture(bubble->picture, content::languageFlag(language)));
  // Three columns side by side: a single column under the ceiling holds five flags, and the catalogue has
  // ten languages, so one column would push the last ones off the screen.
  constexpr float kColumnSpacing = 330;
  float column = static_cast<float>(languageIndex % 3 - 1);
  if (bubble->body) bubble->body->setLocalPosition({column * kColumnSpacing, -411.28f, 0});
  engine::ObjectRef screen(&object());
  bubble->tapped = [screen, languageIndex] {
    if (auto* languages = screen ? screen->get<LanguageScreen>() : nullptr) languages->chooseLanguage(languageIndex);
  };
  bubble->join(flags_);
  bubble->setOff(shared::BubbleKind::Choice, 0.01f, 1);
}

void LanguageScreen::chooseLanguage(int languageIndex) {
  content::session().chooseLanguage(languageIndex);
  start(openLevelScreenSoon());
}

engine::Sequence LanguageScreen::openLevelScreenSoon() {
  co_await engine::wait(2);
  content::openScene(content::Scene::Level);
}

}  // namespace menus
