// The order in which a round asks its concepts and, for each question, which concepts its answer bubbles
// show. Pure selection over the catalogue and the shared random generator; nothing on screen.
#pragma once

#include "content/catalogue.h"
#include "engine/core/random.h"

#include <functional>
#include <string>
#include <vector>

namespace quiz {

using Concepts = std::vector<content::Concept>;
// The local clock's seconds (0 to 59), which the shuffle reseeds the generator with; a run with a fixed seed
// gives that seed in their place.
using ClockSecond = std::function<int()>;

// Draws the elements of `list` one by one into a new list, reseeding the generator with the clock second
// before every draw: within one second equal lists always come out in the same order. `list` ends empty.
template <class T>
std::vector<T> shuffled(std::vector<T>& list, engine::Random& random, const ClockSecond& clockSecond) {
  std::vector<T> result;
  result.reserve(list.size());
  while (!list.empty()) {
    random.reseed(static_cast<std::uint32_t>(clockSecond()));
    int i = random.range(0, static_cast<int>(list.size()));
    result.push_back(std::move(list[static_cast<std::size_t>(i)]));
    list.erase(list.begin() + i);
  }
  return result;
}

// The position of the concept with this id, or -1.
int indexOfConcept(const Concepts& concepts, int id);

// The answer bubbles a category shows per question: its bubbleCount held within 1 and 9 and within the
// number of concepts (at least 1).
int heldBubbleCount(int bubbleCount, std::size_t conceptCount);

// The ids that may stand beside the asked concept as wrong answers, as texts: its crossWith entries, or
// else every other concept less its notCrossWith entries. Entries that name no concept of the category
// are left out, so the slate never shows a concept that is not there.
std::vector<std::string> wrongAnswerCandidates(const Concepts& concepts, const content::Concept& asked);

// The answer slate: entry j is the id shown on answer bubble j. The asked concept sits at a slot drawn from
// the generator as it stands; the other slots take shuffled candidates in ascending order. Shorter than
// `bubbleCount` only when the content offers too few candidates.
std::vector<int> answerSlate(const Concepts& concepts, int askedId, int bubbleCount, engine::Random& random,
                             const ClockSecond& clockSecond);

}  // namespace quiz
