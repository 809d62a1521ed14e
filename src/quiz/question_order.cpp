/*
 * Builds the answer slate of a question from the asked concept's id and the concepts of its
 * category. The id is looked up first, its wrong answers are gathered as texts, shuffled, and then
 * written around it as numbers. Nothing is kept between calls but the state of the generator
 * passed in, so the order of draws is part of the result.
 */
#include "quiz/question_order.h"

#include "content/content_rules.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace quiz {
namespace {

// An entry as ids are written, else nothing: " 12" or "12a" name no concept.
std::optional<int> idFrom(const std::string& text) {
  int id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // from_chars stops at the first character it cannot use, so the end check is what turns away
  // "12a".
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

bool namesAConcept(const Concepts& concepts, const std::string& entry) {
  auto id = idFrom(entry);
  return id && indexOfConcept(concepts, *id) >= 0;
}

}  // namespace

int indexOfConcept(const Concepts& concepts, int id) {
  for (std::size_t i = 0; i < concepts.size(); ++i)
    if (concepts[i].id == id) return static_cast<int>(i);
  return -1;
}

int heldBubbleCount(int bubbleCount, std::size_t conceptCount) {
  // At least 1 even without concepts, which keeps clamp's bounds in order. A count of 12 over 4
  // concepts gives 4.
  int most = std::max(1, std::min(9, static_cast<int>(conceptCount)));
  return std::clamp(bubbleCount, 1, most);
}

std::vector<std::string> wrongAnswerCandidates(const Concepts& concepts, const content::Concept& asked) {
  std::vector<std::string> candidates;
  // A filled crossWith decides alone: notCrossWith is then not read, and if none of its entries
  // names a concept the list stays empty.
  if (!asked.crossWith.empty()) {
    for (std::string& entry : content::splitIds(asked.crossWith))
      if (namesAConcept(concepts, entry)) candidates.push_back(std::move(entry));
    return candidates;
  }
  for (const auto& c : concepts)
    if (c.id != asked.id) candidates.push_back(std::to_string(c.id));
  for (const std::string& entry : content::splitIds(asked.notCrossWith)) {
    // Matched as text, so an entry strikes an id only when written as to_string writes it.
    auto struck = std::find(candidates.begin(), candidates.end(), entry);
    if (struck != candidates.end()) candidates.erase(struck);
  }
  return candidates;
}

std::vector<int> answerSlate(const Concepts& concepts, int askedId, int bubbleCount, engine::Random& random,
                             const ClockSecond& clockSecond) {
  int asked = indexOfConcept(concepts, askedId);
  std::vector<std::string> candidates = asked >= 0
                                            ? wrongAnswerCandidates(concepts, concepts[static_cast<std::size_t>(asked)])
                                            : std::vector<std::string>{};
  // Counted before shuffled() empties the candidates. With 4 bubbles and 2 candidates this gives 3
  // slots, so the loop below never reads past the drawn ones.
  int slots = std::max(1, std::min(bubbleCount, static_cast<int>(candidates.size()) + 1));
  std::vector<int> slate(static_cast<std::size_t>(slots), 0);
  // Must stay ahead of the shuffle, whose reseeding would otherwise tie this slot to the clock
  // second.
  int askedSlot = random.range(0, slots);
  slate[static_cast<std::size_t>(askedSlot)] = askedId;
  std::vector<std::string> drawn = shuffled(candidates, random, clockSecond);
  std::size_t next = 0;
  for (int j = 0; j < slots; ++j)
    if (j != askedSlot) slate[static_cast<std::size_t>(j)] = *idFrom(drawn[next++]);
  return slate;
}

}  // namespace quiz
