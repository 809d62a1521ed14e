// The content checker: each broken rule is named with its entry, and the shipped and served catalogues
// (with the local media server) pass.
#include "content/content_rules.h"
#include "content/catalogue.h"
#include "support/run_command.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

namespace {

using Cat = content::CategoryModel;

// A valid language: 8 levels of 3 categories of 4 concepts (ids 1-4), 3 bubbles each.
Cat::LanguageModel validLanguage() {
  Cat::LanguageModel l;
  // An empty text is a problem in itself, so these are filled for the base to pass. The language
  // name "x" also appears in an expected message below.
  for (std::string* text : {&l.yesText, &l.noText, &l.language, &l.languageImageName, &l.closeDialogTitle,
                            &l.priceDialogTitle, &l.finishDialogTitle, &l.buyDialogTitle, &l.levelTitle,
                            &l.categoryTitle, &l.marketCartTitle, &l.marketShowcaseTitle})
    *text = "x";
  // The table holds pointers to members, so a text added to it is filled here without a change to
  // this function.
  for (const content::LanguageText& corner : content::kParentsTexts) l.*corner.text = "x";
  for (int v = 0; v < 8; ++v) {
    Cat::Level level;
    for (int c = 0; c < 3; ++c) {
      Cat::MainCategory category;
      category.name = "C";
      // Three bubbles take the right answer and two wrong ones. With four concepts each has three
      // others, one more than needed, so striking a single one is still allowed and striking two
      // is not.
      category.bubbleCount = 3;
      // The ids 1 to 4 repeat in each category, which is valid: a duplicate counts within one
      // category. The name "s" is part of an expected message below.
      for (int id = 1; id <= 4; ++id) category.subCategories.push_back({id, "s", "s.png", "s.ogg", "", ""});
      level.mainCategories.push_back(category);
    }
    l.levels.push_back(level);
  }
  return l;
}

// Returns a reference so that a case can break the entry in place; it needs a language, a level
// and a category to be there.
Cat::MainCategory& firstCategory(content::Languages& ls) { return ls[0].levels[0].mainCategories[0]; }

TEST(ContentRules, AValidCatalogueHasNoProblems) {
  // The cases below rest on this: if the base had problems of its own, a mention could be found
  // without the break.
  EXPECT_TRUE(content::checkCatalogueRules({validLanguage()}).empty());
}

TEST(ContentRules, EachBrokenRuleIsReportedWithItsEntry) {
  struct Case {
    const char* what;
    std::function<void(content::Languages&)> breakIt;
    std::string mention;
  };
  // In the messages languages and categories count from 0 but levels from 1, so levels[1] is
  // reported as level 2. Entries are split at the comma and not trimmed: "2, 3" yields " 3", which
  // matches no id. For the counts, crossWith "2" offers one wrong answer, and notCrossWith "2,3"
  // on concept 1 leaves just concept 4, again one where two are needed.
  const std::vector<Case> cases = {
      {"empty text", [](auto& ls) { ls[0].closeDialogTitle.clear(); }, "closeDialogTitle is empty"},
      {"no corner text", [](auto& ls) { ls[0].parentsResetAskAgain.clear(); }, "parentsResetAskAgain is empty"},
      {"seven levels", [](auto& ls) { ls[0].levels.pop_back(); }, "has 7 levels"},
      {"nine levels", [](auto& ls) { ls[0].levels.push_back(ls[0].levels[0]); }, "has 9 levels"},
      {"two categories", [](auto& ls) { ls[0].levels[1].mainCategories.pop_back(); }, "level 2: has 2 categories"},
      {"no concepts", [](auto& ls) { firstCategory(ls).subCategories.clear(); }, "has no concepts"},
      {"bubbleCount 0", [](auto& ls) { firstCategory(ls).bubbleCount = 0; },
       "language 0 (x) level 1 category 0 (C): bubbleCount 0 is outside 1 to 9"},
      {"bubbleCount 10", [](auto& ls) { firstCategory(ls).bubbleCount = 10; }, "bubbleCount 10 is outside 1 to 9"},
      {"duplicate id", [](auto& ls) { firstCategory(ls).subCategories[1].id = 1; }, "concept id 1 is used twice"},
      {"crossWith stranger", [](auto& ls) { firstCategory(ls).subCategories[0].crossWith = "2,9"; },
       "level 1 category 0 (C) concept id 1 (s): crossWith entry \"9\" is no id"},
      {"crossWith too few", [](auto& ls) { firstCategory(ls).subCategories[0].crossWith = "2"; },
       "crossWith offers 1 wrong answers; 2 are needed"},
      {"notCrossWith blank", [](auto& ls) { firstCategory(ls).subCategories[0].notCrossWith = "2, 3"; },
       "notCrossWith entry \" 3\" strikes no other concept"},
      {"notCrossWith own id", [](auto& ls) { firstCategory(ls).subCategories[0].notCrossWith = "1"; },
       "notCrossWith entry \"1\" strikes no other concept"},
      {"notCrossWith twice", [](auto& ls) { firstCategory(ls).subCategories[0].notCrossWith = "2,2"; },
       "names \"2\" twice"},
      {"too few left", [](auto& ls) { firstCategory(ls).subCategories[0].notCrossWith = "2,3"; },
       "leaves 1 wrong answers; 2 are needed"},
      {"no languages", [](auto& ls) { ls.clear(); }, "no languages"},
  };
  for (const Case& c : cases) {
    // A fresh catalogue for each case, so that breaks do not add up.
    content::Languages languages{validLanguage()};
    c.breakIt(languages);
    auto problems = content::checkCatalogueRules(languages);
    ASSERT_FALSE(problems.empty()) << c.what;
    bool found = false;
    // One break may bring several problems in any order, so the mention is looked for in the whole
    // list and not just in the first.
    for (const auto& p : problems) found |= p.find(c.mention) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": " << problems.front();
  }
}

TEST(ContentRules, ACrossWithNamingTheConceptItselfIsAllowed) {
  content::Languages languages{validLanguage()};
  // Without its own id the list still offers 2 and 3, the two wrong answers that three bubbles
  // need.
  firstCategory(languages).subCategories[0].crossWith = "1,2,3";
  EXPECT_TRUE(content::checkCatalogueRules(languages).empty());
}

testsupport::CommandRun runChecker(const std::string& args) {
  return testsupport::runProgram("bubblequiz-content-check", args);
}

TEST(ContentChecker, ShippedAndServedCataloguesPassWithTheLocalMediaServer) {
  tools_test::ServerProcess server({});
  ASSERT_TRUE(server.listening());
  // The port is known once the server listens, so the address is built after that check.
  std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  auto shipped = runChecker("--media-url " + base + "/mobileimages/");
  EXPECT_EQ(shipped.code, 0) << shipped.output;
  // The first run checks the shipped catalogue; --server makes this one check the catalogue the
  // server hands out, with the same media address.
  auto served = runChecker("--server " + base + " --media-url " + base + "/mobileimages/");
  EXPECT_EQ(served.code, 0) << served.output;
}

TEST(ContentChecker, MediaOnlyOnTheServerIsMissingWithoutItAndEachIsNamed) {
  // With no media address there is no server to look on, so media that is not shipped counts as
  // missing and the exit code is 1.
  auto run = runChecker("");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("concept id"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("is neither the resource"), std::string::npos) << run.output;
}

}  // namespace
