// Reading catalogues: the document, the server answer's "content", and what is ignored.
#include "content/catalogue.h"
#include "engine/core/log.h"
#include "engine/scene/resources.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
