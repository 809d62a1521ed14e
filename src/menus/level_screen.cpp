/*
 * Shows the current language's levels and runs an endless 15-second round of sound and bubbles.
 * onLoad creates the two players, which fixedTick and the accessors use unchecked, so it has to
 * come first. The session holds what this screen shares with others: the language, the place in
 * the game and bubbleSoundsOn, which governs both the round's sound and the players' volume.
 * openLevel records the chosen level there before the scene changes.
 */
#include "menus/level_screen.h"

#include "content/game_session.h"
#include "content/media_cache.h"
#include "content/scenes.h"
#include "engine/io/files_on_demand.h"
#include "engine/media/label.h"
#include "engine/scene/runtime.h"
#include "menus/parents_gate.h"
#include "shared/decoration_wave.h"
#include "shared/exit_dialog.h"

#include <algorithm>

namespace menus {

void LevelScreen::describe(engine::Members& m) {
  m.required("bubbleTemplate", bubbleTemplate);
  m.required("decorationLayer", decorationLayer);
  m.required("heading", heading);
  m.required("flag", flag);
  m.required("exitDialog", exitDialog);
  m.required("gateTemplate", gateTemplate);
  m.required("gateLayer", gateLayer);
  m.required("avatarChooser", avatarChooser);
  m.required("levelButtons", levelButtons);
  m.operation("openLevel", this, &LevelScreen::openLevel);
  m.operation("openLanguageScreen", this, &LevelScreen::openLanguageScreen);
  m.operation("leaveGame", this, &LevelScreen::leaveGame);
}

void LevelScreen::onLoad() {
  bubbling_ = &engine::soundPlayerOf(object());
  jingle_ = &object().add<engine::SoundPlayer>();
  jingle_->mix = engine::SoundMix::Music;
  jingle_->loop = true;
  jingle_->clip = engine::soundClip("Sounds/intro");
  jingle_->setVolume(kMusicVolume / 3);
  jingle_->play();
  bubbling_->setVolume(kMusicVolume);
  // The chooser is only hidden here; its object stays in the scene.
  if (!content::avatarChooserOffered()) engine::setActive(avatarChooser, false);
}

void LevelScreen::onStart() {
  content::GameSession& game = content::session();
  showLanguage();
  game.announceQuizAtRoundStart = false;
  // Set before bubbleShow starts, because the first round already tests it.
  game.bubbleSoundsOn = true;
  start(bubbleShow());
  // The level played last (the first on a first start) is the likely next: a browser's page starts fetching
  // its media now, while the child looks.
  if (const content::Level* level = game.currentLevel())
    engine::platformFilesOnDemand().askFor(content::heldBackMediaOf(*level));
}

void LevelScreen::showLanguage() {
  const content::Language* language = content::session().language();
  // Without a language the flag, heading and buttons stay as they are.
  if (!language) return;
  start(content::showPicture(flag, content::languageFlag(*language)));
  engine::setLabelText(heading.get(), language->levelTitle);
  for (std::size_t i = 0; i < levelButtons.size(); ++i) {
    const LevelButton& level = levelButtons[i];
    // The position in levelButtons is the level number less one. With five levels, i = 4 is shown
    // because 4 < 5 and gets the number 5, while i = 5 is hidden together with its mark.
    bool shown = static_cast<int>(i) < kLevelsAlwaysShown || i < language->levels.size();
    engine::setActive(level.button, shown);
    engine::setActive(level.mark, shown);
    if (shown) engine::setLabelText(level.label.get(), language->categoryTitle + "  " + std::to_string(i + 1));
  }
}

engine::Sequence LevelScreen::bubbleShow() {
  while (true) {
    // With the sounds off, only the clip is left out; the wave and the wait go on, so switching
    // them on again is heard from the next round.
    if (content::session().bubbleSoundsOn) {
      bubbling_->clip = engine::soundClip("Sounds/toplubaloncuk");
      bubbling_->play();
    }
    start(fadeOutBubbling(3.0f));
    // 2.0 keeps the division in floating point and gives 0.08; 2 / 25 would be 0. The wave is
    // started, not awaited, so the round stays at 15 seconds.
    start(shared::decorationWave(bubbleTemplate, decorationLayer, {25, 3, 5.0f, 2.0 / 25}));
    co_await engine::wait(15);
  }
}

engine::Sequence LevelScreen::fadeOutBubbling(float after) {
  co_await engine::wait(after);
  while (bubbling_->volume() > 0) {
    bubbling_->setVolume(std::max(0.0f, bubbling_->volume() - 0.01f));
    co_await engine::wait(0.01);
  }
  bubbling_->stop();
  bubbling_->setVolume(kMusicVolume);
}

void LevelScreen::fixedTick() {
  // Read from the session at every tick, so a change made on any screen part takes effect at the
  // next one: 0.11 for the bubbling and about 0.037 for the jingle, or 0 for both.
  float volume = content::session().bubbleSoundsOn ? kMusicVolume : 0.0f;
  bubbling_->setVolume(volume);
  jingle_->setVolume(volume / 3);
}

void LevelScreen::onBack() {
  if (auto* dialog = exitDialog ? exitDialog->get<shared::ExitDialog>() : nullptr) dialog->open();
}

void LevelScreen::openLevel(int level) {
  content::GameSession& game = content::session();
  const content::Language* language = game.language();
  // A button for a level this language does not have leads nowhere.
  if (!language || level < 1 || level > static_cast<int>(language->levels.size())) return;
  // Only the level changes; the quiz number is handed back as it was.
  game.moveTo(level, game.place().quiz);
  content::openScene(content::Scene::Category);
}

void LevelScreen::openLanguageScreen() { content::openScene(content::Scene::Language); }

// The callback given to the gate captures nothing and asks the session again when it runs, so it
// does not depend on this call's local reference.
void LevelScreen::leaveGame() {
  const content::GameSession& game = content::session();
  // A browser page cannot end itself: it goes to the portal instead, a link out that a grown-up answers for.
  if (game.mayEndItself)
    engine::runtime().app().quit();
  else
    ParentsGateDialog::ask(gateTemplate, gateLayer,
                           [] { engine::runtime().app().openUrl(content::session().deployment.portalUrl); });
}

}  // namespace menus
