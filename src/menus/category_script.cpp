/*
 * Runs the category screen on state shared across the process: the level comes from
 * state::LevelControllerScript, and the flags of the market, the pizza and the price dialog live
 * in state classes too. onStart() loads the level's data, fills the quiz bubbles found by their
 * tags, and starts the music and the wave. A tap goes from gotoGame() through the speech to
 * Load_scene(). Objects are reached by tag and child position, so the layout's order of children
 * matters.
 */
#include "menus/category_script.h"

#include "content/media_cache.h"
#include "engine/animator.h"
#include "engine/image.h"
#include "engine/picture.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "menus/decoration_wave.h"
#include "menus/screen_parts.h"
#include "quiz/bubble_script.h"

namespace menus {

// Layouts reach the operations and sequences by these strings, so renaming a method must leave its
// string as it is.
void CategoryScript::describe(engine::Members& m) {
  m.field("objectPrefab", objectPrefab);
  m.field("objectX", objectX);
  m.field("priceDialogPrefab", priceDialogPrefab);
  m.operation("setCategories", this, &CategoryScript::setCategories);
  m.operation("startAnimation", this, &CategoryScript::startAnimation);
  m.operation("gotoGame", this, &CategoryScript::gotoGame);
  m.operation("backToLevelScreen", this, &CategoryScript::backToLevelScreen);
  m.operation("openPriceDialog", this, &CategoryScript::openPriceDialog);
  m.sequence("playIntro", this, &CategoryScript::playIntro);
  m.sequence("create", this, &CategoryScript::create);
  m.sequence("Load_scene", this, &CategoryScript::Load_scene);
}

void CategoryScript::onStart() {
  // These flags are class-wide and keep their values between screens, so each start sets them
  // anew.
  state::MarketController::hasScreenAvatarButton = false;
  // Must come before the label and setCategories(), which both read currentlevelInfo.
  LoadDataFromJson();
  state::PizzaScript::updatePart = true;
  state::MainScript::isOpen = false;
  start(playIntro());
  engine::setLabelText(sceneObjectTagged("categorytext"), currentlevelInfo ? currentlevelInfo->name : "");
  setCategories();
  start(create(50));
}

void CategoryScript::LoadDataFromJson() {
  const content::CategoryModel::LanguageModel* language = state::currentLanguage();
  // Cleared first, so that without a language no level of an earlier load stays behind.
  levelsInfo.reset();
  currentlevelInfo.reset();
  if (!language) return;
  levelsInfo = language->levels;
  // Levels count from 1: level 3 is entry 2, and level 0 gives -1, which the range check refuses.
  int index = state::LevelControllerScript::level - 1;
  // A level the language does not have leaves the screen without quizzes rather than reading past the list.
  if (index >= 0 && index < static_cast<int>(levelsInfo->size())) currentlevelInfo = (*levelsInfo)[static_cast<std::size_t>(index)];
}

namespace {

// A quiz's picture, for children who cannot read its name: that of its first concept that we ship.
engine::PictureRef quizPicture(const content::CategoryModel::MainCategory& quiz) {
  for (const auto& item : quiz.subCategories)
    if (auto picture = engine::loadPicture(engine::runtime().resources(),
                                           "Sprites/categoryImages/" + engine::baseName(item.imageFileName)))
      return picture;
  return nullptr;
}

void showQuizPicture(engine::Object* body, const content::CategoryModel::MainCategory& quiz) {
  engine::Object* icon = body ? body->child(1) : nullptr;
  auto* image = icon ? icon->get<engine::Image>() : nullptr;
  engine::PictureRef picture = image ? quizPicture(quiz) : nullptr;
  // Without a picture the icon keeps the one from its layout.
  if (!picture) return;
  image->setPicture(picture);
  image->color = engine::Color{1, 1, 1, 1};
}

}  // namespace

void CategoryScript::setCategories() {
  if (!currentlevelInfo) return;
  const auto& categories = currentlevelInfo->mainCategories;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    // Quiz 0 belongs to the object tagged "bubbleButton1". Its child 0 is the bubble, whose child
    // 0 is the body; the body holds the label as child 0 and the icon as child 1. If a link is
    // absent, the rest of the chain becomes null and the loop goes on with the next quiz.
    engine::Object* holder = sceneObjectTagged("bubbleButton" + std::to_string(i + 1));
    engine::Object* bubble = holder ? holder->child(0) : nullptr;
    engine::Object* body = bubble ? bubble->child(0) : nullptr;
    engine::setLabelText(body ? body->child(0) : nullptr, categories[i].name);
    showQuizPicture(body, categories[i]);
  }
}

engine::Sequence CategoryScript::playIntro() {
  audio = &engine::soundPlayerOf(object());
  // Drops a volume request left from before, which fixedTick() would otherwise apply to the new
  // music.
  changeVolumeAudio = false;
  audio->playOneShot(engine::soundClip("Sounds/bolumintro"));
  co_await engine::wait(13);
  audio->clip = engine::soundClip("Sounds/bolumloop");
  audio->loop = true;
  audio->play();
}

engine::Sequence CategoryScript::create(int others_count) {
  // The pause shrinks as the count grows, so the wave takes about two seconds in all: 50 bubbles
  // wait 2.0 / 50 = 0.04 seconds each.
  co_await decorationWave(objectPrefab, {others_count, 4, 7.0f, 2.0 / others_count});
  for (std::size_t n = 0; n < objectX.size(); ++n) {
    engine::Object* preset = objectX[n].get();
    engine::Object* parent = preset ? preset->parent() : nullptr;
    // The animator sits on the preset's parent, so the parent floats and carries the preset along.
    if (auto* animator = parent ? parent->get<engine::Animator>() : nullptr) animator->enabled = true;
    // The inner start(int) makes the sequence and the outer one, from Behaviour, runs it. The
    // using declaration in the class keeps both visible. Nothing awaits it, so the bubbles' waits
    // overlap.
    start(start(static_cast<int>(n)));
  }
}

engine::Sequence CategoryScript::start(int number) {
  co_await engine::wait(number + 4.4);
  // Checked here because startAnimation() passes on whatever number the layout gives it.
  engine::Object* preset = number >= 0 && number < static_cast<int>(objectX.size())
                               ? objectX[static_cast<std::size_t>(number)].get()
                               : nullptr;
  engine::Object* body = preset ? preset->child(0) : nullptr;
  if (auto* bubble = body ? body->get<quiz::bubbleScript>() : nullptr) bubble->start(bubble->burn_child());
  co_await engine::nextFrame();
}

void CategoryScript::startAnimation(int number) { start(start(number)); }

void CategoryScript::gotoGame(int category_num) {
  if (ispressed || !currentlevelInfo) return;
  const auto& categories = currentlevelInfo->mainCategories;
  // A button for a quiz this level does not have does nothing.
  if (category_num < 1 || category_num > static_cast<int>(categories.size())) return;
  // Set once a valid quiz is chosen and not cleared in this class, so further taps are ignored.
  ispressed = true;
  // The shared number counts from 0, the buttons from 1: button 2 stores 1.
  category_number = category_num - 1;
  start(speakAndOpenGame(categories[static_cast<std::size_t>(category_number)].soundFileName));
}

// Looks for the clip among the built-in sounds first, then downloads it to the cache and reads it
// from there. The name is taken by value, since it is used again after the waits. No branch
// returns early, so the next scene is loaded even when no clip was found.
engine::Sequence CategoryScript::speakAndOpenGame(std::string soundFileName) {
  auto& speaker = object().add<engine::SoundPlayer>();
  speaker.playOnLoad = false;
  speaker.clip = engine::soundClip("Sounds/AnaKavramlar/" + engine::baseName(soundFileName));
  // Only a plain file name is looked for in the data folder: a catalogue's name never leads outside it.
  if (!speaker.clip && content::isCacheableName(soundFileName)) {
    co_await content::mediaDownload(soundFileName);
    auto request = engine::runtime().web().get(content::localUrl(content::cachePath(soundFileName)));
    co_await engine::untilDone(*request);
    if (!request->failed()) speaker.clip = engine::soundClipFromBytes(soundFileName, request->bytes());
  }
  speaker.play();
  // Two seconds from the start of the speech; a download before it makes the whole wait longer.
  start(Load_scene(2.0f));
}

engine::Sequence CategoryScript::Load_scene(float time) {
  co_await engine::wait(time);
  engine::runtime().loadScene(4);
}

void CategoryScript::backToLevelScreen() { engine::runtime().loadScene(2); }

void CategoryScript::openPriceDialog() {
  engine::Object* canvas = sceneObjectTagged("canvas");
  // Without a dialog to show, nothing may claim that one is open: the back key would be locked out.
  if (state::PriceDialogControl::isOpen || !priceDialogPrefab || !canvas) return;
  // onBack() reads this flag: while it is set, the back key does not leave the screen.
  state::PriceDialogControl::isOpen = true;
  state::MarketController::hasScreenAvatarButton = false;
  engine::runtime().instantiate(*priceDialogPrefab.layout, *canvas);
}

void CategoryScript::onBack() {
  if (!state::PriceDialogControl::isOpen) engine::runtime().loadScene(2);
}

void CategoryScript::fixedTick() {
  if (changeVolumeAudio) {
    // Cleared before the swap, so one request flips the volume once, for example from 1 to 0; a
    // request made while there is no player is dropped.
    changeVolumeAudio = false;
    if (audio) audio->setVolume(1 - audio->volume());
  }
}

}  // namespace menus
