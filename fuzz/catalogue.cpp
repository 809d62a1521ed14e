// The content catalogue from each place it comes from: the shipped or stored document and the content
// server's language-list answer. A text reads or gives nothing; a catalogue that reads goes on to what
// consumes one, the content checker and every question of every quiz, none of which may read outside a
// list or put a concept on a bubble that its quiz does not have.
#include "content/catalogue.h"
#include "content/content_rules.h"
#include "engine/core/json_record.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "quiz/question_order.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void askEveryQuestion(const content::Quiz& quiz) {
  const quiz::Concepts& concepts = quiz.subCategories;
  engine::Random random;
  const int bubbles = quiz::heldBubbleCount(quiz.bubbleCount, concepts.size());
  for (const content::Concept& asked : concepts)
    for (int shown : quiz::answerSlate(concepts, asked.id, bubbles, random, [] { return 7; }))
      if (quiz::indexOfConcept(concepts, shown) < 0) {
        std::fprintf(stderr, "a slate shows concept id %d, which the quiz does not have\n", shown);
        std::abort();
      }
}

void consume(const content::Languages& languages) {
  content::checkCatalogueRules(languages);
  content::namedMedia(languages);
  for (const content::Language& language : languages)
    for (const content::Level& level : language.levels)
      for (const content::Quiz& quiz : level.mainCategories) askEveryQuestion(quiz);
}

// The game reads a catalogue for the chosen language only and checks the other languages' levels without
// keeping them: that must refuse exactly what a whole read refuses, and never take what reading through a
// JSON tree refused.
void expectSameVerdicts(std::string_view text, bool wholeReadTakesIt) {
  if (content::readCatalogueDocument(text, "fuzz", 0).has_value() != wholeReadTakesIt) {
    std::fprintf(stderr, "reading for one language and reading every language disagree\n");
    std::abort();
  }
  if (wholeReadTakesIt && !engine::parseRecord<content::CategoryModel>(text)) {
    std::fprintf(stderr, "the catalogue reader takes a document that the tree reader refuses\n");
    std::abort();
  }
}

}  // namespace

// A reader's lines about bad input would flood the output at every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log().setQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = content::readCatalogueDocument(text, "fuzz");
  expectSameVerdicts(text, document.has_value());
  if (document) consume(*document);
  if (auto answer = content::readServerAnswer(text, "fuzz")) consume(*answer);
  return 0;
}
