#include "content/catalogue.h"

#include "content/server_answers.h"
#include "engine/core/json_text_reader.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"

namespace content {
namespace {

using engine::JsonTextReader;
using Path = JsonTextReader::Path;

const Language* fallbackLanguageOf(const Languages& catalogue) {
  for (const Language& language : catalogue)
    if (language.language == kFallbackLanguage) return &language;
  return nullptr;
}

// The list of languages at the reader's place. The levels that are not kept are checked as if they were
// read, so that a catalogue broken in any language is refused whichever language is chosen.
Languages readLanguages(JsonTextReader& reader, const Path& path, KeptLevels kept) {
  Languages languages;
  reader.list(path, [&](std::size_t index, const Path& entry) {
    Language& language = languages.emplace_back();
    const bool levelsKept = !kept || *kept == index;
    reader.object(entry, [&](std::string_view key) {
      if (key == "levels" && !levelsKept)
        reader.check<std::vector<Level>>(Path{&entry, "levels"});
      else
        reader.member(language, key, entry);
    });
  });
  return languages;
}

void warnUnreadable(const std::string& source, const char* why) {
  engine::log().warn("catalogue from " + source + " is unreadable: " + why);
}

}  // namespace

std::optional<Languages> readCatalogueDocument(std::string_view text, const std::string& source, KeptLevels kept) {
  try {
    JsonTextReader reader(text);
    Languages languages;
    const Path root;
    reader.object(root, [&](std::string_view key) {
      if (key == "languages")
        languages = readLanguages(reader, Path{&root, "languages"}, kept);
      else
        reader.skip();
    });
    reader.finish();
    return languages;
  } catch (const engine::JsonRecordError& failure) {
    warnUnreadable(source, failure.what());
    return std::nullopt;
  }
}

std::optional<Languages> readServerAnswer(std::string_view text, const std::string& source, KeptLevels kept) {
  std::optional<Languages> content;
  try {
    JsonTextReader reader(text);
    const Path root;
    if (reader.atObject())
      reader.object(root, [&](std::string_view key) {
        if (key == "content")
          content = readLanguages(reader, Path{&root, "content"}, kept);
        else
          reader.skip();
      });
    else
      reader.skip();
    reader.finish();
  } catch (const engine::JsonRecordError& failure) {
    // An answer that is JSON as a whole but does not fit is unreadable, wherever its first fault stands.
    if (engine::isJsonText(text)) {
      warnUnreadable(source, failure.what());
      return std::nullopt;
    }
    // Stored copies and servers that earlier versions of the game read stay readable.
    if (auto document = languageListInEarlierForm(text)) return readCatalogueDocument(*document, source, kept);
    engine::log().warn("catalogue answer from " + source + " is no JSON and has no \"content\"");
    return std::nullopt;
  }
  // Told apart from an unreadable answer, so that the log says what the answer lacked.
  if (!content) engine::log().warn("catalogue answer from " + source + " has no \"content\"");
  return content;
}

std::optional<Languages> CatalogueText::read(KeptLevels kept) const {
  return form == Form::Document ? readCatalogueDocument(text, source, kept) : readServerAnswer(text, source, kept);
}

std::shared_ptr<const CatalogueText> shippedCatalogueText() {
  auto text = engine::runtime().resources().text("categories");
  if (!text) {
    engine::log().warn("the shipped catalogue \"categories\" is missing");
    return nullptr;
  }
  return std::make_shared<const CatalogueText>(
      CatalogueText{std::move(*text), CatalogueText::Form::Document, "the shipped catalogue"});
}

std::optional<Languages> readShippedCatalogue(KeptLevels kept) {
  auto text = shippedCatalogueText();
  return text ? text->read(kept) : std::nullopt;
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
    if (!shipped) shipped = readShippedCatalogue(kNoLanguagesLevels);
    if (const Language* shippedEnglish = shipped ? fallbackLanguageOf(*shipped) : nullptr)
      text = shippedEnglish->*entry.text;
  }
  return texts;
}

}  // namespace content
