/*
 * Starts looping music, fills the label of language names and brings up the flag bubbles on a
 * timer, in catalogue order. A bubble carries its catalogue index to gotoLevel, which writes it to
 * the settings and to the shared currentLanguage before the delayed scene change, so the choice is
 * in place when the next screen starts.
 */
#include "menus/intro_script.h"

#include "content/process_state.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/runtime.h"
#include "menus/decoration_wave.h"
#include "menus/screen_parts.h"

namespace menus {

void IntroScript::describe(engine::Members& m) {
  m.field("objectPrefab", objectPrefab);
  m.field("objectX", objectX);
  m.operation("gotoLevel", this, &IntroScript::gotoLevel);
  m.sequence("playIntro", this, &IntroScript::playIntro);
  m.sequence("create", this, &IntroScript::create);
  m.sequence("Load_scene", this, &IntroScript::Load_scene);
}

// The separator goes in only once the line holds text, so it never leads: A, B and C give "A - B -
// C". A null catalogue gives an empty line.
std::string IntroScript::languageLine() {
  std::string line;
  if (!state::LevelControllerScript::languages) return line;
  for (const auto& language : *state::LevelControllerScript::languages) {
    if (!line.empty()) line += " - ";
    line += language.language;
  }
  return line;
}

void IntroScript::onStart() {
  start(playIntro());
  engine::setLabelText(sceneObjectTagged("categorytext"), languageLine());
  start(create(50));
}

engine::Sequence IntroScript::playIntro() {
  audio = &engine::soundPlayerOf(object());
  audio->clip = engine::soundClip("Sounds/bolumloop");
  audio->loop = true;
  audio->play();
  co_await engine::nextFrame();
}

engine::Sequence IntroScript::create(int others_count) {
  state::MainScript::pressBubble = true;
  // Held here, so that the catalogue these bubbles show lives as long as the sequence.
  auto languages = state::LevelControllerScript::languages;
  // Each bubble is followed by a wait of 1.333 seconds, and 0.333 more pass before the wave: ten
  // languages put it at about 10 * 1.333 + 0.333 = 13.66 seconds. A null catalogue counts as zero
  // languages.
  int count = languages ? static_cast<int>(languages->size()) : 0;
  for (int j = 0; j < count; ++j) {
    createLanguageBubble(j, (*languages)[static_cast<std::size_t>(j)]);
    co_await engine::wait(1.333);
  }
  co_await engine::wait(0.333);
  co_await decorationWave(objectPrefab, {others_count, 4, 7.0f, 0.111});
  // Reached only when the awaited wave has ended. The animator sits on the parent of a listed
  // object, not on the object itself.
  for (const engine::ObjectRef& preset : objectX) {
    engine::Object* parent = preset ? preset->parent() : nullptr;
    if (auto* animator = parent ? parent->get<engine::Animator>() : nullptr) {
      animator->enabled = true;
      animator->speed = 1.5f;
    }
  }
}

void IntroScript::createLanguageBubble(int languageIndex, const content::CategoryModel::LanguageModel& language) {
  engine::Object* canvas = sceneObjectTagged("canvas");
  if (!canvas || !objectPrefab) return;

  engine::Object& bubble = engine::runtime().instantiate(*objectPrefab.layout, *canvas);
  // The template's child order matters: the body comes first in the bubble, and within the body
  // the flag is child 0 and the tap target child 2.
  engine::Object* body = bubble.child(0);
  engine::Object* flag = body ? body->child(0) : nullptr;
  engine::Object* tapTarget = body ? body->child(2) : nullptr;
  if (!flag || !tapTarget) return;
  showFlag(*this, language, *flag);
  body->setLocalPosition({0, -411.28f, 0});
  if (auto* button = tapTarget->get<engine::Button>()) {
    // The listener holds a reference to the object rather than this, and looks the component up at
    // the tap, so a tap does nothing if either is missing.
    engine::ObjectRef controller(&object());
    button->addListener([controller, languageIndex] {
      if (engine::Object* o = controller.get())
        if (auto* intro = o->get<IntroScript>()) intro->gotoLevel(languageIndex);
    });
  }
  if (!startBubble(bubble, 10, 0.01f, 1)) {
    bubble.destroy();
    return;
  }
  // A popped bubble keeps a picture of this name where it is instead of letting it fall.
  flag->setName("kavramTurn");
}

void IntroScript::gotoLevel(int languageIndex) {
  engine::Settings& settings = engine::runtime().settings();
  settings.setInt(state::SplashScript::KEY_FIRSTOPEN, 1);
  settings.setInt(state::SplashScript::KEY_LANGUAGE, languageIndex);
  state::LevelControllerScript::currentLanguage = languageIndex;
  start(Load_scene(2.0f));
}

engine::Sequence IntroScript::Load_scene(float time) {
  co_await engine::wait(time);
  engine::runtime().loadScene(2);
}

}  // namespace menus
