#include "content/catalogue.h"

#include "content/server_answers.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"

namespace content {
namespace {

// The language-list answer: an object whose member "content" holds the languages; its other members,
// wherever they stand, are not read.
struct LanguageListAnswer {
  Languages content;
  static constexpr auto jsonFields = std::make_tuple(engine::member("content", &LanguageListAnswer::content));
};

const Language* fallbackLanguageOf(const Languages& catalogue) {
  for (const Language& language : catalogue)
    if (language.language == kFallbackLanguage) return &language;
  return nullptr;
}

}  // namespace

std::optional<Languages> readCatalogueDocument(std::string_view text, const std::string& source) {
  std::string error;
  auto catalogue = engine::parseRecord<CategoryModel>(text, &error);
  if (!catalogue) {
    engine::log().warn("catalogue from " + source + " is unreadable: " + error);
    return std::nullopt;
  }
  return std::move(catalogue->languages);
}

std::optional<Languages> readServerAnswer(std::string_view text, const std::string& source) {
  nlohmann::json answer;
  try {
    answer = engine::parseJsonDocument(text);
  } catch (const engine::JsonRecordError&) {
    // Stored copies and servers that earlier versions of the game read stay readable.
    if (auto document = languageListInEarlierForm(text)) return readCatalogueDocument(*document, source);
    engine::log().warn("catalogue answer from " + source + " is no JSON and has no \"content\"");
    return std::nullopt;
  }
  // Told apart from an unreadable answer, so that the log says what the answer lacked.
  if (!answer.is_object() || !answer.contains("content")) {
    engine::log().warn("catalogue answer from " + source + " has no \"content\"");
    return std::nullopt;
  }
  try {
    return engine::readRecord<LanguageListAnswer>(answer).content;
  } catch (const engine::JsonRecordError& failure) {
    engine::log().warn("catalogue from " + source + " is unreadable: " + failure.what());
    return std::nullopt;
  }
}

std::optional<Languages> readShippedCatalogue() {
  auto text = engine::runtime().resources().text("categories");
  if (!text) {
    engine::log().warn("the shipped catalogue \"categories\" is missing");
    return std::nullopt;
  }
  return readCatalogueDocument(*text, "the shipped catalogue");
}

Language parentsCornerTexts(const Languages& catalogue, std::size_t language) {
  Language texts;
  const Language* own = language < catalogue.size() ? &catalogue[language] : nullptr;
  const Language* english = fallbackLanguageOf(catalogue);
  std::optional<Languages> shipped;  // read only when both lack a text
  for (const LanguageText& entry : kParentsTexts) {
    std::string& text = texts.*entry.text;
    if (own) text = own->*entry.text;
    if (text.empty() && english) text = english->*entry.text;
    if (!text.empty()) continue;
    if (!shipped) shipped = readShippedCatalogue();
    if (const Language* shippedEnglish = shipped ? fallbackLanguageOf(*shipped) : nullptr)
      text = shippedEnglish->*entry.text;
  }
  return texts;
}

}  // namespace content
