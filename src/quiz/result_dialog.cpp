/*
 * Fills the dialog with a round's figures and carries its buttons on to the next scene or dialog.
 * show() has to run before the menu button can work, since it hands over the exit dialog that
 * goToMenu() opens. The session's place says which quiz is played, so nextQuiz() moves that place
 * first and then reopens the game scene through replay().
 */
#include "quiz/result_dialog.h"

#include "content/game_session.h"
#include "content/scenes.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "shared/exit_dialog.h"

#include <algorithm>

namespace quiz {

namespace {

constexpr engine::Color kStarLit{1, 1, 1, 1};
// An unearned star is a faint shadow of one, so the stars still count out of three.
constexpr engine::Color kStarUnlit{0.35f, 0.33f, 0.5f, 0.35f};

}  // namespace

int starsEarned(int right, int asked) {
  if (asked > 0 && right == asked) return 3;
  // Doubling avoids the rounding of asked / 2: 3 right of 7 gives 6 < 7 and one star, while 4 of 7
  // gives two.
  if (asked > 0 && 2 * right >= asked) return 2;
  return 1;
}

// Quizzes count from 0 and levels from 1. With 2 levels, (1, 2) leads to (2, 0), and (2, 2) leads
// to level 3 and so to nothing.
std::optional<QuizPlace> quizAfter(QuizPlace current, int levelCount) {
  int quiz = (current.quiz + 1) % 3;
  int level = quiz == 0 ? current.level + 1 : current.level;
  if (level > levelCount) return std::nullopt;
  return QuizPlace{level, quiz};
}

void ResultDialog::describe(engine::Members& m) {
  m.required("title", title);
  m.required("rightCount", rightCount);
  m.required("wrongCount", wrongCount);
  m.required("stars", stars);
  m.operation("replay", this, &ResultDialog::replay);
  m.operation("goToMenu", this, &ResultDialog::goToMenu);
  m.operation("nextQuiz", this, &ResultDialog::nextQuiz);
}

void ResultDialog::onStart() {
  // Without a language the title keeps the text it already has.
  if (const content::Language* language = content::session().language())
    engine::setLabelText(title.get(), language->finishDialogTitle);
}

void ResultDialog::show(int right, int wrong, engine::ObjectRef exitDialog) {
  engine::setLabelText(rightCount.get(), std::to_string(right));
  engine::setLabelText(wrongCount.get(), std::to_string(wrong));
  int lit = starsEarned(right, right + wrong);
  // An empty entry or one without an image is skipped but still takes its place in the count.
  for (std::size_t k = 0; k < stars.size(); ++k)
    if (auto* star = stars[k] ? stars[k]->get<engine::Image>() : nullptr)
      star->color = static_cast<int>(k) < lit ? kStarLit : kStarUnlit;
  exitDialog_ = exitDialog;
}

void ResultDialog::replay() { content::openScene(content::Scene::Game); }

void ResultDialog::goToMenu() {
  if (auto* dialog = exitDialog_ ? exitDialog_->get<shared::ExitDialog>() : nullptr) dialog->open();
}

void ResultDialog::nextQuiz() {
  content::GameSession& game = content::session();
  const content::Language* language = game.language();
  int levelCount = language ? static_cast<int>(language->levels.size()) : 0;
  // Levels beyond kLevelsShown are not reached from here. Without a language the count is 0, so
  // the button leads to the menu.
  auto next = quizAfter({game.place().level, game.place().quiz}, std::min(levelCount, content::kLevelsShown));
  if (!next) {
    goToMenu();
    return;
  }
  // A level with fewer quizzes leaves no quiz to go to; the round then finds no concepts and ends.
  game.moveTo(next->level, next->quiz);
  replay();
}

}  // namespace quiz
