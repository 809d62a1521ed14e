// The result dialog ("Prefabs/tebriklerDialog"): the title, the counts of right and wrong answers, and
// the buttons replay, menu, next quiz and market. Children: 1 the title, 6/0/0 the right count, 7/0/0 the
// wrong count.
#pragma once

#include "content/process_state.h"
#include "engine/component.h"

#include <optional>

namespace quiz {

class TebrikController : public engine::Behaviour {
 public:
  void onStart() override;
  void describe(engine::Members& m) override;

  void fillTextsWith(int correctCount, int wrongCount);
  void restart();
  void gotomenu();
  void nextCategory();
  void openMarket();
};

// The quiz after (level, category): the next category of the level, or the first of the next level; none
// after the third quiz of level 4.
struct QuizPlace {
  int level;
  int category;
  bool operator==(const QuizPlace&) const = default;
};
std::optional<QuizPlace> nextQuiz(QuizPlace current);

}  // namespace quiz
