/*
 * Sets up two sound players and the shared state in onLoad, then picks the language, fills the
 * labels and starts an endless 15-second round in onStart. playTopluBaloncuk links the parts: the
 * round reads it before playing its sound, and fixedTick turns it into the volume of both players.
 * The buttons lead to the go-to methods, which record what the next scene needs before they load
 * it. The market and the avatar chooser take turns as the last child of the canvas.
 */
#include "menus/level_controller_script.h"

#include "content/deployment.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "menus/decoration_wave.h"
#include "menus/exit_control.h"
#include "menus/screen_parts.h"

#include <algorithm>

namespace menus {
namespace {

// Accepts null, so a lookup by tag or child index can be passed straight in.
void setActive(engine::Object* object, bool active) {
  if (object) object->setActive(active);
}

}  // namespace

void LevelControllerScript::describe(engine::Members& m) {
  m.field("marketPrefab", marketPrefab);
  m.field("objectPrefab", objectPrefab);
  m.field("audioVolume", audioVolume);
  m.operation("gotoCategory", this, &LevelControllerScript::gotoCategory);
  m.operation("gotoIntro", this, &LevelControllerScript::gotoIntro);
  m.operation("openMarket", this, &LevelControllerScript::openMarket);
  m.operation("DestroyMarket", this, &LevelControllerScript::DestroyMarket);
  m.operation("ExitGame", this, &LevelControllerScript::ExitGame);
  m.sequence("bubbleshow", this, &LevelControllerScript::bubbleshow);
  m.sequence("stopAt", this, &LevelControllerScript::stopAt);
  m.sequence("create", this, &LevelControllerScript::create);
}

void LevelControllerScript::onLoad() {
  engine::Runtime& rt = engine::runtime();
  state::MarketController::hasScreenAvatarButton = true;
  // Whether the game may end itself depends on the platform alone; the update check, once it runs on
  // some screen, records the same answer.
  state::Version_Control::hasExit = rt.app().platform() != engine::Platform::Web;
  audioVolume = 0.11f;
  audio = &engine::soundPlayerOf(object());
  audioSorvani = &object().add<engine::SoundPlayer>();
  audioSorvani->loop = true;
  audioSorvani->clip = engine::soundClip("Sounds/intro");
  audioSorvani->setVolume(audioVolume / 3);
  audioSorvani->play();
  audio->setVolume(audioVolume);
  // A missing JsonVersion reads as -1 and counts as 1. Odd versions hide the avatar chooser, so 1
  // hides it and 2 leaves it; DestroyMarket goes by the same parity when it decides whether to
  // bring the chooser back.
  vers = rt.settings().getInt("JsonVersion", -1);
  if (vers == -1) vers = 1;
  if (vers > 0 && vers % 2 == 1) setActive(sceneObjectTagged("changeAvatar"), false);
}

void LevelControllerScript::onStart() {
  int stored = engine::runtime().settings().getInt(state::SplashScript::KEY_LANGUAGE, 0);
  int count = languages ? static_cast<int>(languages->size()) : 0;
  // A stored index that this catalogue does not have (a smaller catalogue came since) means the first language.
  currentLanguage = stored >= 0 && stored < count ? stored : 0;
  // Comes after the index is settled, because the labels are taken from the current language.
  changeNames();
  state::MainScript::playSound = false;
  // Set before the round starts, since bubbleshow tests it at once on its first pass.
  playTopluBaloncuk = true;
  start(bubbleshow());
}

void LevelControllerScript::changeNames() {
  const content::CategoryModel::LanguageModel* language = state::currentLanguage();
  engine::Object* canvas = sceneObjectTagged("canvas");
  if (!language || !canvas) return;
  if (engine::Object* flag = sceneObjectTagged("nationFlag")) showFlag(*this, *language, *flag);
  engine::setLabelText(canvas->child(1), language->levelTitle);
  engine::Object* extraLevelMarks = canvas->child(0);
  for (int i = 0; i < kLevelButtons; ++i) {
    // Canvas children 0 and 1 are the marks and the title, so button i is child i + 2. Marks exist
    // from the fifth button on and start at child 2 of their parent: i = 4 uses canvas child 6 and
    // mark child 2. With six levels, i = 4 and 5 are shown, 6 and 7 hidden.
    engine::Object* button = canvas->child(static_cast<std::size_t>(i + 2));
    bool shown = i < 4 || i < static_cast<int>(language->levels.size());
    setActive(button, shown);
    if (i >= 4 && extraLevelMarks) setActive(extraLevelMarks->child(static_cast<std::size_t>(i - 2)), shown);
    if (shown && button) engine::setLabelText(button->child(0), language->categoryTitle + "  " + std::to_string(i + 1));
  }
}

engine::Sequence LevelControllerScript::bubbleshow() {
  while (true) {
    // The sequences are started, not awaited, so they overlap and do not lengthen the 15 seconds
    // between rounds.
    if (playTopluBaloncuk) start(playClip(engine::soundClip("Sounds/toplubaloncuk")));
    start(stopAt(3.0f));
    start(create(25));
    co_await engine::wait(15);
  }
}

engine::Sequence LevelControllerScript::playClip(engine::SoundClipRef clip) {
  audio->clip = std::move(clip);
  audio->play();
  co_await engine::nextFrame();
}

engine::Sequence LevelControllerScript::stopAt(float timetoStop) {
  co_await engine::wait(timetoStop);
  while (audio->volume() > 0) {
    audio->setVolume(std::max(0.0f, audio->volume() - 0.01f));
    co_await engine::wait(0.01);
  }
  audio->stop();
  audio->setVolume(audioVolume);
}

engine::Sequence LevelControllerScript::create(int others_count) {
  co_await decorationWave(objectPrefab, {others_count, 3, 5.0f, 2.0 / others_count});
}

// Looks the dialog up by name at each press; without that object, or without an ExitControl on it,
// the back key does nothing here.
void LevelControllerScript::onBack() {
  engine::Object* dialog = engine::runtime().scene().findByName("CloseDialog");
  if (auto* exit = dialog ? dialog->get<ExitControl>() : nullptr) exit->OpenDialog();
}

void LevelControllerScript::fixedTick() {
  // Clearing the flag silences both players from the next tick without stopping them. While it is
  // set, they get 0.11 and 0.11 / 3, about 0.037.
  float volume = playTopluBaloncuk ? audioVolume : 0.0f;
  audio->setVolume(volume);
  audioSorvani->setVolume(volume / 3);
}

void LevelControllerScript::gotoCategory(int level_number) {
  const content::CategoryModel::LanguageModel* language = state::currentLanguage();
  // A button for a level this language does not have leads nowhere.
  if (!language || level_number < 1 || level_number > static_cast<int>(language->levels.size())) return;
  // Levels count from 1, so a language with three levels accepts 1 to 3 here, though its fourth
  // button is still shown. The number is stored before the scene changes.
  level = level_number;
  engine::runtime().loadScene(3);
}

void LevelControllerScript::gotoIntro() { engine::runtime().loadScene(1); }

void LevelControllerScript::openMarket() {
  engine::Object* canvas = sceneObjectTagged("canvas");
  // Until the market exists, the chooser keeps its place.
  if (!canvas || !marketPrefab || canvas->childCount() == 0) return;
  // Relies on the chooser being the last child of the canvas; the market is then added in its
  // stead.
  canvas->child(canvas->childCount() - 1)->destroy();
  engine::runtime().instantiate(*marketPrefab.layout, *canvas);
}

// Takes the last child to be the market. The chooser returns only for an even version, and only if
// its layout is found.
void LevelControllerScript::DestroyMarket() {
  engine::Object* canvas = sceneObjectTagged("canvas");
  if (!canvas || canvas->childCount() == 0) return;
  canvas->child(canvas->childCount() - 1)->destroy();
  if (!offersAvatarChooser()) return;
  engine::Runtime& rt = engine::runtime();
  if (const engine::Layout* chooser = rt.resources().findLayout("Prefabs/changeAvatar")) rt.instantiate(*chooser, *canvas);
}

// hasExit was settled in onLoad: on the web it is false and the portal opens, elsewhere the
// application quits.
void LevelControllerScript::ExitGame() {
  engine::Runtime& rt = engine::runtime();
  if (state::Version_Control::hasExit)
    rt.app().quit();
  else
    rt.app().openUrl(content::deployment().portalUrl);
}

}  // namespace menus
