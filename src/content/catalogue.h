// The content catalogue: languages with their interface texts, each with levels, main categories (one
// quiz each) and subcategories (the concepts asked). Filled from JSON by member name.
#pragma once

#include "engine/core/json_record.h"

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct CategoryModel {
  struct SubCategory {
    int id = 0;
    std::string name;
    std::string imageFileName;
    std::string soundFileName;
    std::string notCrossWith;
    std::string crossWith;
    static constexpr auto jsonFields =
        std::make_tuple(engine::member("id", &SubCategory::id), engine::member("name", &SubCategory::name),
                        engine::member("imageFileName", &SubCategory::imageFileName),
                        engine::member("soundFileName", &SubCategory::soundFileName),
                        engine::member("notCrossWith", &SubCategory::notCrossWith),
                        engine::member("crossWith", &SubCategory::crossWith));
  };

  struct MainCategory {
    int id = 0;
    std::string name;
    std::string packetType;
    std::string soundFileName;
    int bubbleCount = 0;
    std::string categoryAnimationType;
    std::vector<SubCategory> subCategories;
    static constexpr auto jsonFields =
        std::make_tuple(engine::member("id", &MainCategory::id), engine::member("name", &MainCategory::name),
                        engine::member("packetType", &MainCategory::packetType),
                        engine::member("soundFileName", &MainCategory::soundFileName),
                        engine::member("bubbleCount", &MainCategory::bubbleCount),
                        engine::member("categoryAnimationType", &MainCategory::categoryAnimationType),
                        engine::member("subCategories", &MainCategory::subCategories));
  };

  struct Level {
    int id = 0;
    std::string name;
    std::vector<MainCategory> mainCategories;
    static constexpr auto jsonFields =
        std::make_tuple(engine::member("id", &Level::id), engine::member("name", &Level::name),
                        engine::member("mainCategories", &Level::mainCategories));
  };

  struct LanguageModel {
    std::string yesText;
    std::string noText;
    std::string language;
    std::string languageImageName;
    std::string closeDialogTitle;
    std::string priceDialogTitle;
    std::string finishDialogTitle;
    std::string buyDialogTitle;
    std::string levelTitle;
    std::string categoryTitle;
    std::string marketCartTitle;
    std::string marketShowcaseTitle;
    // The parents' corner. A served catalogue may lack these: see parentsCornerTexts.
    std::string parentsTitle;
    std::string parentsGateTitle;
    std::string parentsMusicVolume;
    std::string parentsSoundVolume;
    std::string parentsWordAgain;
    std::string parentsRightAnswer;
    std::string parentsLanguage;
    std::string parentsProgress;
    std::string parentsReset;
    std::string parentsResetAsk;
    std::string parentsResetAskAgain;
    std::vector<Level> levels;
    static constexpr auto jsonFields = std::make_tuple(
        engine::member("yesText", &LanguageModel::yesText), engine::member("noText", &LanguageModel::noText),
        engine::member("language", &LanguageModel::language),
        engine::member("languageImageName", &LanguageModel::languageImageName),
        engine::member("closeDialogTitle", &LanguageModel::closeDialogTitle),
        engine::member("priceDialogTitle", &LanguageModel::priceDialogTitle),
        engine::member("finishDialogTitle", &LanguageModel::finishDialogTitle),
        engine::member("buyDialogTitle", &LanguageModel::buyDialogTitle),
        engine::member("levelTitle", &LanguageModel::levelTitle),
        engine::member("categoryTitle", &LanguageModel::categoryTitle),
        engine::member("marketCartTitle", &LanguageModel::marketCartTitle),
        engine::member("marketShowcaseTitle", &LanguageModel::marketShowcaseTitle),
        engine::member("parentsTitle", &LanguageModel::parentsTitle),
        engine::member("parentsGateTitle", &LanguageModel::parentsGateTitle),
        engine::member("parentsMusicVolume", &LanguageModel::parentsMusicVolume),
        engine::member("parentsSoundVolume", &LanguageModel::parentsSoundVolume),
        engine::member("parentsWordAgain", &LanguageModel::parentsWordAgain),
        engine::member("parentsRightAnswer", &LanguageModel::parentsRightAnswer),
        engine::member("parentsLanguage", &LanguageModel::parentsLanguage),
        engine::member("parentsProgress", &LanguageModel::parentsProgress),
        engine::member("parentsReset", &LanguageModel::parentsReset),
        engine::member("parentsResetAsk", &LanguageModel::parentsResetAsk),
        engine::member("parentsResetAskAgain", &LanguageModel::parentsResetAskAgain),
        engine::member("levels", &LanguageModel::levels));
  };

  std::vector<LanguageModel> languages;
  static constexpr auto jsonFields = std::make_tuple(engine::member("languages", &CategoryModel::languages));
};

// The records under the names the screens give them: a main category is one quiz, a subcategory one of the
// concepts it asks.
using Language = CategoryModel::LanguageModel;
using Level = CategoryModel::Level;
using Quiz = CategoryModel::MainCategory;
using Concept = CategoryModel::SubCategory;
using Languages = std::vector<Language>;

// The level screen has a button for each of eight levels; a language's later levels are not offered.
inline constexpr int kLevelsShown = 8;

// Whose levels a read keeps: one language's (by its index), or every language's. Every language's texts are
// read, and every level is checked whichever are kept, so whether a catalogue reads never depends on the
// language chosen; but building the levels' records is most of a read's cost, and the screens need one
// language's at a time.
using KeptLevels = std::optional<std::size_t>;
inline constexpr KeptLevels kEveryLanguagesLevels = std::nullopt;
inline constexpr KeptLevels kNoLanguagesLevels = std::numeric_limits<std::size_t>::max();

// Reads a catalogue document. Nothing when the text is not a valid document; `source` names it in the
// one diagnostics line that is written then.
std::optional<Languages> readCatalogueDocument(std::string_view text, const std::string& source,
                                               KeptLevels kept = kEveryLanguagesLevels);

// Reads the content server's language-list answer (the form of the stored catalogue files too): a JSON
// object whose member "content" holds the languages; its other members are ignored wherever they stand.
// Nothing when it is not such an object, with one diagnostics line naming `source`.
std::optional<Languages> readServerAnswer(std::string_view text, const std::string& source,
                                          KeptLevels kept = kEveryLanguagesLevels);

// A catalogue's text as it came, kept beside a catalogue read for one language so that the levels of a
// language chosen later can be read from it.
struct CatalogueText {
  enum class Form { Document, ServerAnswer };
  std::string text;
  Form form;
  std::string source;  // for the diagnostics log

  std::optional<Languages> read(KeptLevels kept) const;
};

// The catalogue shipped as the resource "categories"; null, with one log line, when it is missing.
std::shared_ptr<const CatalogueText> shippedCatalogueText();
std::optional<Languages> readShippedCatalogue(KeptLevels kept = kEveryLanguagesLevels);

// The parents' corner's texts, by their member: the catalogue requires them (the content checker says so),
// but catalogues served before the corner existed lack them.
struct LanguageText {
  const char* member;
  std::string Language::*text;
};
inline const std::array<LanguageText, 11> kParentsTexts{{
    {"parentsTitle", &Language::parentsTitle},
    {"parentsGateTitle", &Language::parentsGateTitle},
    {"parentsMusicVolume", &Language::parentsMusicVolume},
    {"parentsSoundVolume", &Language::parentsSoundVolume},
    {"parentsWordAgain", &Language::parentsWordAgain},
    {"parentsRightAnswer", &Language::parentsRightAnswer},
    {"parentsLanguage", &Language::parentsLanguage},
    {"parentsProgress", &Language::parentsProgress},
    {"parentsReset", &Language::parentsReset},
    {"parentsResetAsk", &Language::parentsResetAsk},
    {"parentsResetAskAgain", &Language::parentsResetAskAgain},
}};

// The language whose texts stand in for those a language lacks.
inline constexpr std::string_view kFallbackLanguage = "English";

// The parents' corner's texts of language `language` of the catalogue, in a record of their own (its other
// members empty). A text the language lacks is English's: of this catalogue when it has it, else of the
// shipped one. Empty only when neither has it.
Language parentsCornerTexts(const Languages& catalogue, std::size_t language);

}  // namespace content
