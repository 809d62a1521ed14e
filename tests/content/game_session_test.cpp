// The session's place in the catalogue: the language, level and quiz records follow the indices, and any
// stored or computed place outside the catalogue gives no record rather than a read past a list.
#include "content/game_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace content {
namespace {

std::shared_ptr<const Languages> twoLanguages() {
  Languages languages(2);
  languages[0].language = "tr";
  languages[1].language = "en";
  Level level;
  level.id = 1;
  for (const char* name : {"fruit", "animals", "toys"}) {
    Quiz quiz;
    quiz.name = name;
    level.mainCategories.push_back(quiz);
  }
  languages[1].levels = {level};
  return std::make_shared<const Languages>(std::move(languages));
}

TEST(GameSession, RecordsFollowTheIndicesAndAreNoneOutsideTheCatalogue) {
  struct Case {  // NOLINT(clang-analyzer-optin.performance.Padding): the columns in the order the cases read
    bool catalogue;
    int language, level, quiz;
    const char* languageName;  // null: no record
    bool levelFound;
    const char* quizName;  // null: no record
  };
  const Case cases[] = {
      {false, 0, 1, 0, nullptr, false, nullptr}, {true, 1, 1, 0, "en", true, "fruit"},
      {true, 1, 1, 2, "en", true, "toys"},       {true, 1, 1, 3, "en", true, nullptr},
      {true, 1, 1, -1, "en", true, nullptr},     {true, 1, 2, 0, "en", false, nullptr},
      {true, 1, 0, 0, "en", false, nullptr},     {true, 0, 1, 0, "tr", false, nullptr},
      {true, 2, 1, 0, nullptr, false, nullptr},  {true, -1, 1, 0, nullptr, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("language " + std::to_string(c.language) + " level " + std::to_string(c.level) + " quiz " +
                 std::to_string(c.quiz) + (c.catalogue ? "" : ", no catalogue"));
    GameSession session{Deployment{}, Build{}};
    if (c.catalogue) session.catalogue = twoLanguages();
    session.languageIndex = c.language;
    session.level = c.level;
    session.quizIndex = c.quiz;
    ASSERT_EQ(session.language() != nullptr, c.languageName != nullptr);
    if (c.languageName) {
      EXPECT_EQ(session.language()->language, c.languageName);
    }
    EXPECT_EQ(session.currentLevel() != nullptr, c.levelFound);
    ASSERT_EQ(session.currentQuiz() != nullptr, c.quizName != nullptr);
    if (c.quizName) {
      EXPECT_EQ(session.currentQuiz()->name, c.quizName);
    }
  }
}

}  // namespace
}  // namespace content
