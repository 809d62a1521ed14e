/*
 * Runs the category screen from onStart(): music, level name and quiz buttons first, then the wave
 * and the bubbles as timed sequences. The chosen level comes from the content session, and
 * openQuiz() writes the chosen quiz back there before the game scene is opened. Market events
 * reach the screen through two subscriptions that swap the music's volume.
 */
#include "menus/category_screen.h"

#include "content/events.h"
#include "content/game_session.h"
#include "content/media_cache.h"
#include "content/scenes.h"
#include "engine/interface/animator.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "engine/media/picture.h"
#include "engine/scene/runtime.h"
#include "shared/bubble.h"
#include "shared/decoration_wave.h"

namespace menus {
namespace {

// A quiz's picture, for children who cannot read its name: that of its first concept that we ship.
engine::PictureRef quizPicture(const content::Quiz& quiz) {
  for (const content::Concept& item : quiz.subCategories)
    if (auto picture = engine::loadPicture(engine::runtime().resources(),
                                           "Sprites/categoryImages/" + engine::baseName(item.imageFileName)))
      return picture;
  // Null leaves the button with the picture its layout gave it.
  return nullptr;
}

}  // namespace

void CategoryScreen::describe(engine::Members& m) {
  m.required("bubbleTemplate", bubbleTemplate);
  // Not required, because a screen may come without this template; openPriceDialog() then does
  // nothing.
  m.field("priceDialogTemplate", priceDialogTemplate);
  m.required("decorationLayer", decorationLayer);
  m.required("levelName", levelName);
  m.required("dialogLayer", dialogLayer);
  m.required("quizzes", quizzes);
  m.operation("openQuiz", this, &CategoryScreen::openQuiz);
  m.operation("backToLevels", this, &CategoryScreen::backToLevels);
  m.operation("openPriceDialog", this, &CategoryScreen::openPriceDialog);
}

void CategoryScreen::onStart() {
  marketOpened_ =
      content::subscribe<content::MarketOpened>([this](const content::MarketOpened&) { swapMusicVolume(); });
  marketClosed_ =
      content::subscribe<content::MarketClosed>([this](const content::MarketClosed&) { swapMusicVolume(); });
  start(playMusic());
  const content::Level* level = content::session().currentLevel();
  engine::setLabelText(levelName.get(), level ? level->name : "");
  showQuizzes();
  start(showBubbles());
}

void CategoryScreen::showQuizzes() {
  const content::Level* level = content::session().currentLevel();
  if (!level) return;
  // Stops at the shorter of the two lists: buttons beyond the level's quizzes keep their layout's
  // text, and quizzes beyond the buttons are not shown.
  for (std::size_t i = 0; i < level->mainCategories.size() && i < quizzes.size(); ++i) {
    const content::Quiz& quiz = level->mainCategories[i];
    engine::setLabelText(quizzes[i].name.get(), quiz.name);
    auto* image = quizzes[i].picture ? quizzes[i].picture->get<engine::Image>() : nullptr;
    if (engine::PictureRef picture = image ? quizPicture(quiz) : nullptr) {
      image->setPicture(picture);
      image->color = engine::Color{1, 1, 1, 1};
    }
  }
}

engine::Sequence CategoryScreen::playMusic() {
  music_ = &engine::soundPlayerOf(object());
  music_->mix = engine::SoundMix::Music;
  music_->playOneShot(engine::soundClip("Sounds/bolumintro"));
  // The loop starts 13 seconds after the intro was started, whether or not the intro has ended, so
  // a new intro clip may need another number here.
  co_await engine::wait(13);
  music_->clip = engine::soundClip("Sounds/bolumloop");
  music_->loop = true;
  music_->play();
}

engine::Sequence CategoryScreen::showBubbles() {
  co_await shared::decorationWave(bubbleTemplate, decorationLayer, {50, 4, 7.0f, 2.0 / 50});
  for (std::size_t i = 0; i < quizzes.size(); ++i) {
    if (auto* floating = quizzes[i].button ? quizzes[i].button->get<engine::Animator>() : nullptr)
      floating->enabled = true;
    // Started and not awaited, so the waits run side by side: the bubbles burst 4.4, 5.4, 6.4
    // seconds after the wave and so on, one second apart.
    start(burstOpenLater(i));
  }
}

engine::Sequence CategoryScreen::burstOpenLater(std::size_t quiz) {
  co_await engine::wait(static_cast<double>(quiz) + 4.4);
  const engine::ObjectRef& preset = quizzes[quiz].bubble;
  if (auto* bubble = preset ? preset->get<shared::Bubble>() : nullptr) bubble->burstOpen();
}

void CategoryScreen::openQuiz(int quiz) {
  content::GameSession& game = content::session();
  const content::Level* level = game.currentLevel();
  // A button for a quiz this level does not have does nothing.
  if (quizChosen_ || !level || quiz < 1 || quiz > static_cast<int>(level->mainCategories.size())) return;
  // Nothing in this class clears the flag: the first valid tap decides, and later ones cannot
  // start a second speech or scene change.
  quizChosen_ = true;
  // Buttons count from 1 and the session from 0: button 3 stores quiz 2, which the next line reads
  // back as the index.
  game.moveTo(game.place().level, quiz - 1);
  start(announceAndOpen(level->mainCategories[static_cast<std::size_t>(game.place().quiz)]));
}

// Takes the quiz by value, so that the sequence holds its own copy across its waits.
engine::Sequence CategoryScreen::announceAndOpen(content::Quiz quiz) {
  // A player of its own keeps the speech from replacing the clip of the music.
  auto& speaker = object().add<engine::SoundPlayer>();
  speaker.playOnLoad = false;
  speaker.clip = co_await content::quizNameSpeech(quiz);
  speaker.play();
  // Counted from the start of the speech; the time spent getting the clip comes on top.
  co_await engine::wait(kSecondsToTheGame);
  content::openScene(content::Scene::Game);
}

void CategoryScreen::backToLevels() { content::openScene(content::Scene::Level); }

void CategoryScreen::openPriceDialog() {
  // Without a dialog to show, nothing may claim that one is open.
  engine::Object* layer = dialogLayer.get();
  // priceDialog_ is the record of an open dialog, so a second call while it is set makes no second
  // one.
  if (priceDialogOpen() || !priceDialogTemplate || !layer) return;
  priceDialog_ = engine::ObjectRef(&engine::runtime().instantiate(*priceDialogTemplate.layout, *layer));
}

void CategoryScreen::onBack() { backToLevels(); }

// v becomes 1 - v: the category music is at full volume, so it falls silent while the market is open.
void CategoryScreen::swapMusicVolume() {
  // Each event flips the volume, 1 to 0 and back to 1, so openings and closings must alternate:
  // two openings in a row would bring the music back. Before playMusic() has set music_ there is
  // nothing to flip.
  if (music_) music_->setVolume(1 - music_->volume());
}

}  // namespace menus
