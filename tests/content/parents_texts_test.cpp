// The parents' corner's texts: every language of the shipped catalogue has them and the content checker
// requires them; a served catalogue that lacks them shows English's, its own English first, else the
// shipped one's.
#include "content/catalogue.h"
#include "game_run.h"
#include "support/run_command.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using namespace contenttest;

const fs::path kShipped = fs::path(BUBBLEQUIZ_ASSET_DIR) / "resources/categories.json";

// Fills in only the name and the title; the other texts keep their defaults, which lets the
// fallbacks show.
content::Language languageNamed(const std::string& name, const std::string& title) {
  content::Language l;
  l.language = name;
  l.parentsTitle = title;
  return l;
}

TEST(ParentsTexts, AMissingTextIsTheCataloguesEnglishElseTheShippedEnglish) {
  GameRun game(testsupport::freshFolder("parents-texts"));
  game.start(0, engine::NetworkMode::Off);
  // The second argument of parentsCornerTexts is an index into this list: 0 is Deutsch, 1 Klingon,
  // 2 English.
  content::Languages served{languageNamed("Deutsch", "Elternecke"), languageNamed("Klingon", ""),
                            languageNamed("English", "Grown-ups only")};
  // English gets a reset text but no progress text, so Klingon's reset comes from this list while
  // its progress text has to come from the shipped English.
  served[2].parentsReset = "Start afresh";
  content::Language german = content::parentsCornerTexts(served, 0);
  EXPECT_EQ(german.parentsTitle, "Elternecke") << "its own";
  content::Language klingon = content::parentsCornerTexts(served, 1);
  EXPECT_EQ(klingon.parentsTitle, "Grown-ups only") << "this catalogue's English";
  EXPECT_EQ(klingon.parentsReset, "Start afresh");
  EXPECT_EQ(klingon.parentsProgress, "Progress") << "the shipped English, which this catalogue's lacks too";

  content::Languages withoutEnglish{languageNamed("Klingon", "")};
  content::Language alone = content::parentsCornerTexts(withoutEnglish, 0);
  // entry.text is a pointer to a member of Language, so the loop checks each text the table lists,
  // including ones added later.
  for (const content::LanguageText& entry : content::kParentsTexts)
    EXPECT_FALSE((alone.*entry.text).empty()) << entry.member;
  EXPECT_EQ(alone.parentsTitle, "Parents' corner");
  // Index 7 is past the end of a list of one; it gets the shipped English.
  EXPECT_EQ(content::parentsCornerTexts(withoutEnglish, 7).parentsTitle, "Parents' corner") << "no such language";
}

TEST(ParentsTexts, EveryShippedLanguageHasItsOwnAndTheCheckerRequiresThem) {
  auto shipped = content::readCatalogueDocument(readFile(kShipped), kShipped.string());
  ASSERT_TRUE(shipped);
  // A set drops duplicates, so its size equals the number of languages only when no two share a
  // title.
  std::set<std::string> titles;
  for (const content::Language& language : *shipped) {
    for (const content::LanguageText& entry : content::kParentsTexts)
      EXPECT_FALSE((language.*entry.text).empty()) << language.language << " " << entry.member;
    titles.insert(language.parentsTitle);
  }
  EXPECT_EQ(titles.size(), shipped->size()) << "each in its own language";

  nlohmann::ordered_json document = nlohmann::ordered_json::parse(readFile(kShipped));
  // Takes one text out of the third language. The checker counts from 0 as well, hence "language
  // 2" in its message, and it reports an absent text as empty.
  document["languages"][2].erase("parentsWordAgain");
  fs::path file = testsupport::freshFolder("parents-check") / "lacking.json";
  writeFile(file, document.dump());
  auto run = testsupport::runProgram("bubblequiz-content-check", "--catalogue " + file.string());
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("language 2 (Deutsch): parentsWordAgain is empty"), std::string::npos) << run.output;
}

}  // namespace
