// The result dialog ("Prefabs/tebriklerDialog"): the title, the counts of right and wrong answers, and the
// buttons replay, menu, next quiz and market (the market's own MarketOpener answers that one).
#pragma once

#include "engine/component.h"
#include "engine/object.h"

#include <optional>

namespace quiz {

class ResultDialog : public engine::Behaviour {
 public:
  engine::ObjectRef title;
  engine::ObjectRef rightCount;
  engine::ObjectRef wrongCount;

  void describe(engine::Members& m) override;
  void onStart() override;

  // Shows the counts; the menu button opens `exitDialog`, the screen's.
  void show(int right, int wrong, engine::ObjectRef exitDialog);

  void replay();
  void goToMenu();
  void nextQuiz();

 private:
  engine::ObjectRef exitDialog_;
};

// The quiz after (level, quiz): the next quiz of the level, or the first of the next level; none after
// the third quiz of the last level.
struct QuizPlace {
  int level;
  int quiz;
  bool operator==(const QuizPlace&) const = default;
};
std::optional<QuizPlace> quizAfter(QuizPlace current, int levelCount);

}  // namespace quiz
