// Reading catalogues: the document, the server answer's "content", what is ignored, and a read for one
// language, which keeps only that language's levels but refuses what a whole read refuses.
#include "content/catalogue.h"
#include "engine/core/log.h"
#include "engine/scene/resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Each test wraps this one language record in the envelope it needs: a document, a server answer,
// or a list of two. The reader turns that text into records or gives no value, and the tests
// compare either outcome, down to reads that keep the levels of one language. The record carries
// members the reader must skip (extra, unknown, colour) and leaves out noText, so that a default
// shows. The fault table further down finds its places by exact spellings such as "id":7, so a
// change to the text here must be matched there.
constexpr const char* kLanguage = R"({"language":"English","yesText":"Yes","extra":{"deep":[1,2,3]},
  "levels":[{"id":1,"name":"One","unknown":true,"mainCategories":[{"id":4,"name":"Animals","bubbleCount":3,
  "categoryAnimationType":"up","subCategories":[{"id":7,"name":"cat","imageFileName":"cat.png",
  "soundFileName":"en_cat.ogg","notCrossWith":"","crossWith":"","colour":"grey"}]}]}]})";

TEST(CatalogueReading, ADocumentFillsTheRecordsAndIgnoresUnknownMembers) {
  auto languages = content::readCatalogueDocument(std::string(R"({"version":3,"languages":[)") + kLanguage + "]}", "t");
  ASSERT_TRUE(languages);
  ASSERT_EQ(languages->size(), 1u);
  const auto& cat = languages->at(0).levels.at(0).mainCategories.at(0).subCategories.at(0);
  EXPECT_EQ(cat.id, 7);
  EXPECT_EQ(cat.imageFileName, "cat.png");
  EXPECT_EQ(languages->at(0).levels[0].mainCategories[0].categoryAnimationType, "up");
  EXPECT_EQ(languages->at(0).noText, "");  // a missing member reads as its default
}

TEST(CatalogueReading, ServerAnswersAreReadFromTheirContentMember) {
  engine::log().setQuiet(true);
  const std::string array = std::string("[") + kLanguage + "]";
  struct Case {
    std::string answer;
    bool reads;
  };
  // The list must be the value of a "content" member at the top of the answer, so one nested in
  // "data", one wrapped in an object and one inside an array are refused. The answers that are no
  // JSON show the fallback: after the stray text or double comma the first "content" still leads
  // to the list, whereas in "content follows" the first hit lies inside a text with no list behind
  // it. An answer that lacks its closing brace is refused although its list is whole.
  const std::vector<Case> cases = {
      {R"({"resultCode":"0","content":)" + array + "}", true},
      {R"({"resultCode":"0","content":)" + array + R"(,"resultText":"OK","count":1})", true},
      {R"({"content":)" + array + "}", true},
      // An earlier member that holds the word is a member like any other.
      {R"({"resultText":"content follows","content":)" + array + "}", true},
      {R"({"contentVersion":3,"content":)" + array + "}", true},
      {R"({"data":{"content":)" + array + "}}", false},
      {R"({"content":{"languages":)" + array + "}}", false},
      {R"(["content",)" + array + "]", false},
      {R"({"resultCode":"0","items":)" + array + "}", false},
      // An answer that is no JSON as a whole is read as earlier versions read it: from its first "content".
      {R"(<!-- cached -->{"resultCode":0,"content":)" + array + "}", true},
      {R"({"resultCode":0,,"content":)" + array + R"(,"count":1})", true},
      {R"({"resultText":"content follows",,"content":)" + array + "}", false},
      {R"({"content":)" + array, false},
      {"content", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(content::readServerAnswer(c.answer, "t").has_value(), c.reads) << c.answer;
  engine::log().setQuiet(false);
}

TEST(CatalogueReading, MissingNullOrEmptyLanguagesReadAsNoLanguages) {
  for (const char* text : {R"({})", R"({"languages":null})", R"({"languages":[]})"}) {
    auto languages = content::readCatalogueDocument(text, "t");
    // The read itself must succeed: an empty list is a valid result, distinct from the missing
    // value that stands for a refusal.
    ASSERT_TRUE(languages) << text;
    EXPECT_TRUE(languages->empty()) << text;
  }
}

TEST(CatalogueReading, BaseNameIsThePartBeforeTheFirstFullStop) {
  EXPECT_EQ(engine::baseName("cat.png"), "cat");
  EXPECT_EQ(engine::baseName("cat"), "cat");
  EXPECT_EQ(engine::baseName("en_cat.sound.ogg"), "en_cat");
  EXPECT_EQ(engine::baseName(".hidden"), "");
}

// Opened as binary so that the reader gets the bytes as they are on disk. A file that cannot be
// opened gives an empty string here, with no error of its own.
std::string shippedText() {
  std::ifstream in(std::string(BUBBLEQUIZ_ASSET_DIR) + "/resources/categories.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CatalogueReading, AReadForOneLanguageKeepsEveryLanguagesTextsAndOnlyItsLevels) {
  const std::string text = shippedText();
  const auto whole = content::readCatalogueDocument(text, "t");
  ASSERT_TRUE(whole);
  // Index 3 is chosen below, so at least four languages are needed.
  ASSERT_GT(whole->size(), 3u);
  // Language 0 has nothing to skip before it; language 3 comes after three whose levels must be
  // passed over without losing the place.
  for (const std::size_t chosen : {std::size_t{0}, std::size_t{3}}) {
    const auto forOne = content::readCatalogueDocument(text, "t", chosen);
    ASSERT_TRUE(forOne);
    ASSERT_EQ(forOne->size(), whole->size());
    for (std::size_t i = 0; i < whole->size(); ++i) {
      SCOPED_TRACE(whole->at(i).language);
      EXPECT_EQ(forOne->at(i).language, whole->at(i).language);
      EXPECT_EQ(forOne->at(i).languageImageName, whole->at(i).languageImageName);
      EXPECT_EQ(forOne->at(i).parentsResetAskAgain, whole->at(i).parentsResetAskAgain);
      // Languages not chosen keep their entry and texts but have no levels, so indexes mean the
      // same in both reads.
      EXPECT_EQ(forOne->at(i).levels.size(), i == chosen ? whole->at(i).levels.size() : 0u);
    }
    // The last concept of the last category of the last level shows that the chosen language was
    // read to its end. Calling back() needs each of these lists to be non-empty.
    const auto& concepts = forOne->at(chosen).levels.back().mainCategories.back().subCategories;
    EXPECT_EQ(concepts.back().imageFileName,
              whole->at(chosen).levels.back().mainCategories.back().subCategories.back().imageFileName);
  }
}

TEST(CatalogueReading, AFaultInTheLevelsOfALanguageNotKeptRefusesTheCatalogue) {
  engine::log().setQuiet(true);
  const std::string good = std::string("[") + kLanguage + "," + kLanguage + "]";
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  };
  // Each replacement leaves the rest of the text as it was, so the named fault is the sole reason
  // to refuse. 4294967299 is 2^32 + 3: cut to 32 bits it would become 3, the valid count it
  // replaces, and pass unnoticed. The list case closes its own bracket and opens a new object, so
  // the JSON stays well formed and just the type of the level is wrong. The byte 0xff occurs
  // nowhere in valid UTF-8, and \a is no JSON escape.
  const Case cases[] = {
      {"a concept's id as a text", R"("id":7)", R"("id":"7")"},
      {"a count beyond 32 bits", R"("bubbleCount":3)", R"("bubbleCount":4294967299)"},
      {"a level that is a list", R"({"id":1,"name":"One")", R"([{"id":1,"name":"One"}],{"x":0)"},
      {"ill-formed UTF-8 in an ignored member", R"("colour":"grey")", "\"colour\":\"gr\xff\""},
      {"a broken escape", R"("name":"cat")", R"("name":"c\at")"},
      {"a missing value", R"("crossWith":"")", R"("crossWith":)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fault goes into the second language only.
    std::string broken = good;
    // The first language starts at index 1, after the bracket, so a search from index 2 lands on
    // the second one, and the spelling is then looked up from there on.
    const std::size_t second = broken.find(c.from, broken.find(R"({"language")", 2));
    ASSERT_NE(second, std::string::npos);
    broken.replace(second, std::string_view(c.from).size(), c.to);
    // The fault sits in language 1, so the three reads cover it as a language skipped, as the one
    // kept, and with the levels of both kept.
    for (const content::KeptLevels kept :
         {content::KeptLevels{0}, content::KeptLevels{1}, content::kEveryLanguagesLevels}) {
      EXPECT_FALSE(content::readCatalogueDocument(R"({"languages":)" + broken + "}", "t", kept));
      EXPECT_FALSE(content::readServerAnswer(R"({"resultCode":0,"content":)" + broken + "}", "t", kept));
    }
    // The unbroken pair reads well, which ties the refusals above to the fault and not to the
    // wrapping.
    EXPECT_TRUE(content::readCatalogueDocument(R"({"languages":)" + good + "}", "t", 0));
  }
  engine::log().setQuiet(false);
}

}  // namespace
