// Speaking the asked concept: once at the question's speech step, and again by the replay button while
// the question is open, but not within a second of the last time it started.
#pragma once

#include "content/catalogue.h"
#include "engine/component.h"

#include <optional>

namespace quiz {

class ConceptSpeech {
 public:
  explicit ConceptSpeech(engine::Behaviour& owner) : owner_(owner) {}

  // A new question: nothing is spoken until it opens.
  void hold() { open_ = ready_ = false; }
  // The speech step: the concept is spoken now and may be replayed.
  void open(const content::Concept* asked);
  // The question has been answered: no more replays.
  void close() { open_ = false; }
  // The replay button.
  void replay(const content::Concept* asked);

 private:
  engine::Sequence speak(std::optional<content::Concept> asked);

  engine::Behaviour& owner_;
  bool open_ = false;   // the concept may be spoken
  bool ready_ = false;  // a second has passed since the last speech started
};

}  // namespace quiz
