/*
 * Runs the buttons and texts of a finished round's dialog on top of static state shared with other
 * screens. Moving on means writing the level, the category and the level's info into that state
 * and only then reloading the scene, which restart() does for both replay and next. When no quiz
 * follows, the exit dialog opens instead.
 */
#include "quiz/tebrik_controller.h"

#include "engine/label.h"
#include "engine/runtime.h"
#include "quiz/main_script.h"

namespace quiz {
namespace {

// Walks from the dialog's child to its first child and that one's first child, giving null as soon
// as a step is absent.
engine::Object* countLabel(engine::Object& dialog, std::size_t child) {
  engine::Object* holder = dialog.child(child);
  engine::Object* plate = holder ? holder->child(0) : nullptr;
  return plate ? plate->child(0) : nullptr;
}

}  // namespace

// Categories run from 0 to 2 and level 4 is the last: (2, 2) leads to (3, 0), while (4, 2) reaches
// level 5 and gives nothing. The test is for equality, so it relies on the level rising by one at
// a time.
std::optional<QuizPlace> nextQuiz(QuizPlace current) {
  int category = (current.category + 1) % 3;
  int level = category == 0 ? current.level + 1 : current.level;
  if (level == 5) return std::nullopt;
  return QuizPlace{level, category};
}

void TebrikController::describe(engine::Members& m) {
  m.operation("restart", this, &TebrikController::restart);
  m.operation("gotomenu", this, &TebrikController::gotomenu);
  m.operation("nextCategory", this, &TebrikController::nextCategory);
  m.operation("openMarket", this, &TebrikController::openMarket);
}

void TebrikController::onStart() {
  if (const auto* language = state::currentLanguage()) engine::setLabelText(object().child(1), language->finishDialogTitle);
}

void TebrikController::fillTextsWith(int correctCount, int wrongCount) {
  engine::setLabelText(countLabel(object(), 6), std::to_string(correctCount));
  engine::setLabelText(countLabel(object(), 7), std::to_string(wrongCount));
}

void TebrikController::restart() {
  // The flag is static and belongs to no scene object, so it is cleared by hand before the scene
  // loads again.
  state::MainScript::notPressAny = false;
  engine::runtime().loadScene(engine::runtime().sceneIndex());
}

void TebrikController::gotomenu() { openExitDialog(); }

void TebrikController::nextCategory() {
  auto next = nextQuiz({state::LevelControllerScript::level, state::CategoryScript::category_number});
  if (!next) {
    gotomenu();
    return;
  }
  // Levels count from 1 but this list from 0, so level 3 reads entry 2. The info is replaced along
  // with the level, or the reloaded round would pair the new number with the old level's content.
  const auto& levels = state::CategoryScript::levelsInfo;
  state::LevelControllerScript::level = next->level;
  state::CategoryScript::category_number = next->category;
  // A catalogue with fewer levels leaves no level to go to; the round then finds no concepts and ends.
  if (levels && next->level - 1 < static_cast<int>(levels->size()))
    state::CategoryScript::currentlevelInfo = (*levels)[static_cast<std::size_t>(next->level - 1)];
  else
    state::CategoryScript::currentlevelInfo.reset();
  restart();
}

void TebrikController::openMarket() {
  // Until the rewards bring the market template there is nothing to open. The wheel's refusal while it
  // turns into a packet (the canvas's fourth child from the end) comes with the wheel itself.
  engine::Runtime& rt = engine::runtime();
  const engine::Layout* market = rt.resources().findLayout("Prefabs/Market");
  // Leaves before anything is removed, so the screen stays whole when there is no market to show.
  if (!market) return;
  engine::Object* canvas = rt.scene().findByTag("canvas");
  // The chooser's sibling index is used as an index into the canvas's children, which finds the
  // chooser itself when it sits directly under the canvas.
  if (engine::Object* avatarBubble = rt.scene().findByTag("avatarBubble1"))
    if (engine::Object* chooser = avatarBubble->parent(); chooser && canvas)
      if (engine::Object* entry = canvas->child(static_cast<std::size_t>(chooser->siblingIndex()))) entry->destroy();
  if (canvas) rt.instantiate(*market, *canvas);
  // Only switched off, not destroyed, so the object still exists while the market is up.
  if (engine::Object* mainAvatar = rt.scene().findByTag("mainAvatar")) mainAvatar->setActive(false);
}

}  // namespace quiz
