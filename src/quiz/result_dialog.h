// The result dialog ("Prefabs/tebriklerDialog"): the title, the stars the score earned, the counts of right
// and wrong answers, and the buttons replay, menu, next quiz and market (the market's own MarketOpener
// answers that one).
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

#include <optional>
#include <vector>

namespace quiz {

class ResultDialog : public engine::Behaviour {
 public:
  engine::ObjectRef title;
  engine::ObjectRef rightCount;
  engine::ObjectRef wrongCount;
  std::vector<engine::ObjectRef> stars;  // lit from the first on, as many as the score earned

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

// How many stars of three a round earns: three without a wrong answer, two with at least half of the
// answers right, one otherwise (also for a round that asked nothing), so a child always takes one home.
int starsEarned(int right, int asked);

// The quiz after (level, quiz): the next quiz of the level, or the first of the next level; none after
// the third quiz of the last level.
struct QuizPlace {
  int level;
  int quiz;
  bool operator==(const QuizPlace&) const = default;
};
std::optional<QuizPlace> quizAfter(QuizPlace current, int levelCount);

}  // namespace quiz
