// The shipped and the served catalogue keep the rules the screens rely on without checking them, and every
// picture and sound they name was made by the build, as a resource or on the media server.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Each path is built from the ones above it, and constants at namespace scope in one file are
// initialised from top to bottom, so this order has to stay. The shipped catalogue is read from
// the asset folder, the served one from the folder of generated files.
const fs::path kAssets = BUBBLEQUIZ_ASSET_DIR;
const fs::path kGenerated = BUBBLEQUIZ_GENERATED_DIR;
const fs::path kShippedCatalogue = kAssets / "resources/categories.json";
const fs::path kServedCatalogue = kGenerated / "served-catalogue.json";

// The order counts: the language at index l of a catalogue must carry the name at index l here,
// and the length of this list is the number of languages expected, ten.
const std::vector<std::string> kLanguageNames{"Türkçe",  "English", "Deutsch",  "Français",   "Español",
                                              "Русский", "العربية", "Italiano", "Nederlands", "Polski"};
// Keys that every language needs as non-empty text. Two of them, language and languageImageName,
// are checked further by value in checkLanguage.
const std::vector<std::string> kLanguageTexts{"yesText",           "noText",           "language",
                                              "languageImageName", "closeDialogTitle", "priceDialogTitle",
                                              "finishDialogTitle", "buyDialogTitle",   "levelTitle",
                                              "categoryTitle",     "marketCartTitle",  "marketShowcaseTitle"};

// A file that cannot be opened reads as empty input, which the parser rejects with an exception,
// so a missing catalogue fails the test instead of passing as one without faults.
Json readJson(const fs::path& path) {
  std::ifstream file(path);
  return Json::parse(file);
}

// Cuts at the first dot, not the last: "cat.ogg" gives "cat" and "a.b.ogg" gives "a". A name
// without a dot comes back whole, because substr accepts npos as its length.
std::string baseName(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }

// The type is tested first because get<std::string>() throws on a number or null; this way a wrong
// type is reported as a fault and the check goes on.
bool isNonEmptyText(const Json& value) { return value.is_string() && !value.get<std::string>().empty(); }

// Splits a list of ids the way the game does: at every comma, nothing trimmed.
std::vector<std::string> idList(const std::string& text) {
  std::vector<std::string> entries;
  // Empty text means no ids at all, not one empty id. The return also protects text.back() below,
  // which must not be called on an empty string.
  if (text.empty()) {
    return entries;
  }
  std::stringstream stream(text);
  std::string entry;
  while (std::getline(stream, entry, ',')) {
    entries.push_back(entry);
  }
  // getline yields nothing after a final comma, so "2,3," would look the same as "2,3". The added
  // empty entry matches no id, and checkConcept then reports it.
  if (text.back() == ',') {
    entries.push_back("");
  }
  return entries;
}

// Where a catalogue's file may be found: a resource made by the build (or drawn, for the flags), else the
// media server's folder.
bool mediaExists(const std::string& fileName, const std::vector<fs::path>& resourceCandidates) {
  // Only a bare file name counts. This comes before the lookups because an empty name or one with
  // a path would make them test some other place: "../cat.png" has the base name "", and its media
  // path would leave the media folder.
  if (fileName.empty() || fileName.find('/') != std::string::npos) {
    return false;
  }
  for (const auto& candidate : resourceCandidates) {
    if (fs::is_regular_file(candidate)) {
      return true;
    }
  }
  // Resources are looked up by base name with the extension the caller chose, the media folder by
  // the full name as the catalogue writes it.
  return fs::is_regular_file(kGenerated / "media" / fileName);
}

// NOLINTBEGIN(performance-inefficient-string-concatenation): a fault's message reads best as one sum
class ContentChecker {
 public:
  // Collects every broken rule it meets rather than stopping at the first, so that a failing test
  // lists them together. A key read with at() that is absent still ends the check with an
  // exception.
  std::vector<std::string> check(const Json& document) {
    faults_.clear();
    const Json& languages = document.at("languages");
    expect(languages.size() == kLanguageNames.size(), "there are " + std::to_string(languages.size()) + " languages");
    for (std::size_t l = 0; l < languages.size(); ++l) {
      // A language beyond the expected ten is compared with "?" instead of reading past the end of
      // the name list; the count above has already reported it.
      checkLanguage(languages[l], l < kLanguageNames.size() ? kLanguageNames[l] : "?", "language " + std::to_string(l));
    }
    return faults_;
  }

 private:
  // The caller builds the fault text before the call, even when the rule holds, so the expressions
  // in a message must themselves be valid for good content.
  void expect(bool holds, const std::string& fault) {
    if (!holds) {
      faults_.push_back(fault);
    }
  }

  void checkLanguage(const Json& language, const std::string& expectedName, const std::string& where) {
    for (const auto& text : kLanguageTexts) {
      // contains() has to come first: the language is const, and operator[] on a const Json
      // requires the key to exist.
      expect(language.contains(text) && isNonEmptyText(language[text]), where + ": " + text + " is missing or empty");
    }
    // A missing name is read as "" and so becomes a fault here rather than an exception.
    expect(language.value("language", "") == expectedName, where + " is not " + expectedName);
    const std::string flag = language.value("languageImageName", "");
    // Flags are looked up as SVG files in the asset folder, unlike the other pictures and sounds,
    // whose resources lie in the generated folder.
    expect(mediaExists(flag, {kAssets / "resources/Sprites" / (baseName(flag) + ".svg")}),
           where + ": no flag picture " + flag);
    const Json& levels = language.at("levels");
    expect(levels.size() == 8, where + " has " + std::to_string(levels.size()) + " levels");
    for (std::size_t v = 0; v < levels.size(); ++v) {
      // Levels are counted from 1 in the messages, while languages are counted from 0, so the
      // first of both reads "language 0 level 1".
      const std::string levelWhere = where + " level " + std::to_string(v + 1);
      expect(isNonEmptyText(levels[v].at("name")), levelWhere + " has no name");
      const Json& categories = levels[v].at("mainCategories");
      expect(categories.size() == 3, levelWhere + " has " + std::to_string(categories.size()) + " main categories");
      for (const auto& category : categories) {
        checkMainCategory(category, levelWhere + " " + category.value("name", "?"));
      }
    }
  }

  // Goes over the concepts twice: the first pass gathers the ids, the second checks each concept
  // against the full set, since a concept may name another that comes later in the list.
  void checkMainCategory(const Json& category, const std::string& where) {
    expect(isNonEmptyText(category.at("name")), where + " has no name");
    expect(category.at("packetType").is_string(), where + ": packetType is no text");
    expect(category.at("categoryAnimationType").is_string(), where + ": categoryAnimationType is no text");
    const std::string sound = category.at("soundFileName");
    expect(mediaExists(sound, {kGenerated / "resources/Sounds/AnaKavramlar" / (baseName(sound) + ".ogg")}),
           where + ": no sound " + sound);
    const int bubbleCount = category.at("bubbleCount");
    expect(bubbleCount >= 3 && bubbleCount <= 5, where + ": bubbleCount " + std::to_string(bubbleCount));

    const Json& concepts = category.at("subCategories");
    expect(concepts.size() >= 6 && concepts.size() <= 10,
           where + " has " + std::to_string(concepts.size()) + " concepts");
    // Ids are kept as text because idList gives text, which lets the lists be compared exactly as
    // written.
    std::set<std::string> ids;
    for (const auto& subCategory : concepts) {
      const int id = subCategory.at("id");
      // insert() reports false in second when the id is already in the set, which is how a
      // repeated id shows.
      expect(ids.insert(std::to_string(id)).second, where + ": id " + std::to_string(id) + " twice");
    }
    for (const auto& subCategory : concepts) {
      checkConcept(subCategory, ids, bubbleCount, where + " " + subCategory.value("name", "?"));
    }
  }

  void checkConcept(const Json& subCategory, const std::set<std::string>& ids, int bubbleCount,
                    const std::string& where) {
    expect(isNonEmptyText(subCategory.at("name")), where + " has no name");
    const std::string picture = subCategory.at("imageFileName");
    const std::string sound = subCategory.at("soundFileName");
    expect(mediaExists(picture, {kGenerated / "resources/Sprites/categoryImages" / (baseName(picture) + ".png")}),
           where + ": no picture " + picture);
    expect(mediaExists(sound, {kGenerated / "resources/Sounds" / (baseName(sound) + ".ogg")}),
           where + ": no sound " + sound);

    const std::string ownId = std::to_string(subCategory.at("id").get<int>());
    const auto notCross = idList(subCategory.at("notCrossWith"));
    const auto cross = idList(subCategory.at("crossWith"));
    std::set<std::string> named;
    for (const auto& entry : notCross) {
      // The match is exact, so a blank is a fault: "2, 3" splits into "2" and " 3", and no id is
      // written with a space. A concept may not name itself either.
      expect(ids.contains(entry) && entry != ownId,
             where + ": notCrossWith names \"" + entry + "\", no other subCategory of its category");
      // Repeats matter because the count below subtracts the length of this list, and a concept
      // named twice would be taken off twice.
      expect(named.insert(entry).second, where + ": notCrossWith names " + entry + " twice");
    }
    for (const auto& entry : cross) {
      expect(ids.contains(entry) && entry != ownId,
             where + ": crossWith names \"" + entry + "\", no other subCategory of its category");
    }
    // A filled crossWith is the whole choice of wrong answers; when it is empty, the choice is
    // every other concept of the category except those in notCrossWith. With 6 concepts and one of
    // them excluded that leaves 6 - 1 - 1 = 4.
    const std::size_t wrongAnswers = cross.empty() ? ids.size() - 1 - notCross.size() : cross.size();
    // The 1 stands for the right answer's own bubble. Four wrong answers therefore fill 5 bubbles,
    // while a crossWith of "2" gives 1 + 1 = 2, too few even for the smallest bubbleCount of 3.
    expect(wrongAnswers + 1 >= static_cast<std::size_t>(bubbleCount), where + ": only " + std::to_string(wrongAnswers) +
                                                                          " wrong answers for " +
                                                                          std::to_string(bubbleCount) + " bubbles");
  }

  std::vector<std::string> faults_;
};
// NOLINTEND(performance-inefficient-string-concatenation)

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line + "\n";
  }
  return text;
}

class Catalogues : public ::testing::TestWithParam<fs::path> {};

TEST_P(Catalogues, KeepTheContentRules) {
  const auto faults = ContentChecker().check(readJson(GetParam()));
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// Looks at the catalogue as a whole: a variant found in one language is enough, so a single
// language may lack some of them.
TEST_P(Catalogues, UseEveryVariantOfTheCategorySettings) {
  std::set<int> bubbleCounts;
  std::set<std::string> animations;
  bool anyCross = false;
  bool anyNotCross = false;
  const Json document = readJson(GetParam());
  for (const auto& language : document.at("languages")) {
    for (const auto& level : language.at("levels")) {
      for (const auto& category : level.at("mainCategories")) {
        bubbleCounts.insert(category.at("bubbleCount").get<int>());
        animations.insert(category.at("categoryAnimationType").get<std::string>());
        for (const auto& subCategory : category.at("subCategories")) {
          anyCross = anyCross || !subCategory.at("crossWith").get<std::string>().empty();
          anyNotCross = anyNotCross || !subCategory.at("notCrossWith").get<std::string>().empty();
        }
      }
    }
  }
  EXPECT_EQ(bubbleCounts, (std::set<int>{3, 4, 5}));
  EXPECT_TRUE(animations.contains("stay"));
  EXPECT_TRUE(animations.contains("up"));
  // With "stay" and "up" required above, a third distinct value must be some other animation; its
  // name is not checked.
  EXPECT_GE(animations.size(), 3u) << "no falling category";
  EXPECT_TRUE(anyCross);
  EXPECT_TRUE(anyNotCross);
}

INSTANTIATE_TEST_SUITE_P(ShippedAndServed, Catalogues, ::testing::Values(kShippedCatalogue, kServedCatalogue),
                         [](const auto& test) {
                           // The index follows the order of the values above, so swapping the two
                           // paths would swap the test names.
                           return test.index == 0 ? std::string("Shipped") : std::string("Served");
                         });

TEST(ShippedCatalogue, LeavesSomeConceptsToTheMediaServerInEveryLanguage) {
  const Json document = readJson(kShippedCatalogue);
  for (const auto& language : document.at("languages")) {
    int mediaOnly = 0;
    for (const auto& level : language.at("levels")) {
      for (const auto& category : level.at("mainCategories")) {
        for (const auto& subCategory : category.at("subCategories")) {
          const std::string picture = subCategory.at("imageFileName");
          const std::string sound = subCategory.at("soundFileName");
          const bool shippedPicture =
              fs::exists(kGenerated / "resources/Sprites/categoryImages" / (baseName(picture) + ".png"));
          const bool shippedSound = fs::exists(kGenerated / "resources/Sounds" / (baseName(sound) + ".ogg"));
          // A concept must be shipped whole or not at all. With neither file among the resources
          // both must be in the media folder; with just one of them there, the other branch fails.
          if (!shippedPicture && !shippedSound) {
            EXPECT_TRUE(fs::exists(kGenerated / "media" / picture)) << picture;
            EXPECT_TRUE(fs::exists(kGenerated / "media" / sound)) << sound;
            ++mediaOnly;
          } else {
            EXPECT_TRUE(shippedPicture && shippedSound) << picture << " and " << sound << " are shipped only in part";
          }
        }
      }
    }
    // Counted afresh for each language, so one language with many such concepts cannot make up for
    // another with fewer than two.
    EXPECT_GE(mediaOnly, 2) << language.at("language");
  }
}

// The checker itself must see the faults it is there for, or the tests above prove nothing.
TEST(ContentChecker, FindsBrokenContent) {
  struct Case {
    std::string name;
    std::function<void(Json&)> breakIt;
  };
  // The return type must be spelled out as a reference; otherwise the lambda would return a copy
  // and the cases would break that instead of the document. Index 1 is the second language,
  // English.
  auto firstCategory = [](Json& document) -> Json& {
    return document["languages"][1]["levels"][0]["mainCategories"][0];
  };
  const std::vector<Case> cases{
      {"a language too few", [](Json& d) { d["languages"].erase(d["languages"].size() - 1); }},
      {"an empty text", [](Json& d) { d["languages"][2]["noText"] = ""; }},
      {"a level too many", [](Json& d) { d["languages"][0]["levels"].push_back(d["languages"][0]["levels"][0]); }},
      {"bubbleCount 6", [&](Json& d) { firstCategory(d)["bubbleCount"] = 6; }},
      {"a repeated id",
       [&](Json& d) { firstCategory(d)["subCategories"][1]["id"] = firstCategory(d)["subCategories"][0]["id"]; }},
      {"notCrossWith with a blank", [&](Json& d) { firstCategory(d)["subCategories"][0]["notCrossWith"] = "2, 3"; }},
      {"crossWith naming a stranger", [&](Json& d) { firstCategory(d)["subCategories"][0]["crossWith"] = "2,99"; }},
      {"crossWith too short", [&](Json& d) { firstCategory(d)["subCategories"][0]["crossWith"] = "2"; }},
      {"a missing picture", [&](Json& d) { firstCategory(d)["subCategories"][0]["imageFileName"] = "unicorn.png"; }},
      {"a picture by path", [&](Json& d) { firstCategory(d)["subCategories"][0]["imageFileName"] = "../cat.png"; }},
      {"a missing category sound", [&](Json& d) { firstCategory(d)["soundFileName"] = "en_cat_nothing.ogg"; }},
  };
  // Parsed once and copied for each case, so that one case's damage does not carry over into the
  // next.
  const Json shipped = readJson(kShippedCatalogue);
  for (const auto& [name, breakIt] : cases) {
    Json broken = shipped;
    breakIt(broken);
    // Any fault will do here, so a case proves something only while the unbroken catalogue has
    // none, which KeepTheContentRules demands.
    EXPECT_FALSE(ContentChecker().check(broken).empty()) << name;
  }
}

}  // namespace
