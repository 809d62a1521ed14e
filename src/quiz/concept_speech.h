// Speaking the asked concept: once at the question's speech step, and again by the replay button while
// the question is open, but not within a second of the last time it started. While no answer has been
// popped, the word is said again six seconds after it was last heard, at most twice a question, as long
// as the parents' corner leaves that on. While a dialog covers the game the six seconds wait: they run
// from the moment it goes.
#pragma once

#include "content/catalogue.h"
#include "engine/scene/component.h"

#include <functional>
#include <optional>
#include <utility>

namespace quiz {

class ConceptSpeech {
 public:
  static constexpr double kWordAgainSeconds = 6;
  static constexpr int kWordAgainTimes = 2;

  // gameCovered: whether a dialog is in front of the game now.
  ConceptSpeech(engine::Behaviour& owner, std::function<bool()> gameCovered)
      : owner_(owner), gameCovered_(std::move(gameCovered)) {}

  // A new question: nothing is spoken until it opens.
  void hold();
  // The speech step: the concept is spoken now and may be replayed.
  void open(const content::Concept* asked);
  // The question has been answered: no more replays.
  void close() { open_ = false; }
  // The replay button.
  void replay(const content::Concept* asked);
  // The word once more, after `seconds`, whether or not the question is open (the right answer, shown
  // after a wrong one).
  void sayOnceMore(const content::Concept& asked, double seconds);

 private:
  engine::Sequence speak(std::optional<content::Concept> asked);
  engine::Sequence sayAgainWhileUnanswered(std::optional<content::Concept> asked, int question);
  engine::Sequence sayLater(content::Concept asked, double seconds);
  double now() const;

  engine::Behaviour& owner_;
  std::function<bool()> gameCovered_;
  bool open_ = false;   // the concept may be spoken
  bool ready_ = false;  // a second has passed since the last speech started
  int question_ = 0;    // counts the questions, so that a repeat meant for an earlier one ends
  double lastSpoken_ = 0;
};

}  // namespace quiz
