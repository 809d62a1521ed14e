// The session's place in the catalogue: read from the stored settings once, a stored language the
// catalogue does not have falls back to the first (stored so, told once), and the language, level and quiz
// records follow the place, none outside the catalogue rather than a read past a list.
#include "content/game_session.h"
#include "content/stored_keys.h"
#include "engine/core/log.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace content {
namespace {

// Stored settings of their own, in a fresh folder, and a log that starts empty.
class StoredPlace : public ::testing::Test {
 protected:
  // The log is shared by the whole process, so it is emptied before and after each test; the tests
  // that count its lines would otherwise count those of others.
  StoredPlace() : stored_(testsupport::freshFolder("place") / "settings.txt") { engine::log().clear(); }
  ~StoredPlace() override { engine::log().clear(); }

  // Each call makes a new session over the same stored settings, which is how the tests play a
  // later start of the game.
  GameSession session() { return GameSession{Deployment{}, Build{}, stored_}; }

  engine::Settings stored_;
};

// Each name carries its index, so the name of the language in play proves which index was used.
// The languages have no levels.
std::shared_ptr<const Languages> languagesOf(int count) {
  Languages languages(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) languages[static_cast<std::size_t>(i)].language = "language " + std::to_string(i);
  return std::make_shared<const Languages>(std::move(languages));
}

// "tr" has no levels, while "en" has one level of three quizzes. That gives the cases below a
// language that is found but whose level is not.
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

TEST_F(StoredPlace, RecordsFollowThePlaceAndAreNoneOutsideTheCatalogue) {
  struct Case {  // NOLINT(clang-analyzer-optin.performance.Padding): the columns in the order the cases read
    bool catalogue;
    int language, level, quiz;
    const char* languageName;  // null: no record
    bool levelFound;
    const char* quizName;  // null: no record
  };
  // Levels count from 1 and quizzes from 0: in "en", level 1 with quiz 2 is "toys", quiz 3 is one
  // past the end and quiz -1 is before the start. Levels 0 and 2 give no level and so no quiz, but
  // the language is still found. Languages 2 and -1 lie outside the two there are, and without a
  // catalogue nothing is found.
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
    GameSession session = this->session();
    if (c.catalogue) session.takeCatalogue(twoLanguages());
    // Set after the catalogue is taken, so that the place under test is the last one given; one
    // outside the catalogue is kept as it is and simply has no records.
    session.startAt({c.language, c.level, c.quiz});
    // An assertion that ends the test on a mismatch, because the next lines use the pointer
    // whenever a name is expected.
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

TEST_F(StoredPlace, AStoredLanguageOutsideTheCatalogueFallsBackToTheFirstStoredSoAndToldOnce) {
  struct Case {
    std::optional<int> stored;  // none: never chosen
    int languages, played;
    bool fallsBack;
  };
  // With five languages the valid indexes are 0 to 4, so 5 is the first to fall back and 4 the
  // last to stay. Index 1 is fine in a larger catalogue but falls back when there is one language.
  // With nothing stored the first language is played as well, but that is no fallback: nothing is
  // logged or written.
  const std::vector<Case> cases = {
      {7, 5, 0, true},  {5, 5, 0, true},  {-1, 5, 0, true},
      {4, 5, 4, false}, {0, 5, 0, false}, {std::nullopt, 5, 0, false},
      {1, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + (c.stored ? std::to_string(*c.stored) : "nothing") + ", " + std::to_string(c.languages) +
                 " languages");
    // The settings are shared by the cases, and a fallback writes 0 to them, so the key is removed
    // first.
    stored_.deleteKey(keys::kSelectedLanguage);
    if (c.stored) stored_.setInt(keys::kSelectedLanguage, *c.stored);
    engine::log().clear();
    GameSession session = this->session();
    session.takeCatalogue(languagesOf(c.languages));
    // A later catalogue (a served one after the stored copy) finds the place already in it.
    session.takeCatalogue(languagesOf(c.languages));
    EXPECT_EQ(session.place().language, c.played);
    ASSERT_NE(session.language(), nullptr);
    EXPECT_EQ(session.language()->language, "language " + std::to_string(c.played));
    // The log was emptied before the session was made, so this counts the lines of both catalogues
    // together: the second one must not tell the fallback again.
    EXPECT_EQ(engine::log().lines().size(), c.fallsBack ? 1u : 0u);
    if (c.fallsBack) {
      // The default of -99 tells a key that is missing from a stored 0.
      EXPECT_EQ(stored_.getInt(keys::kSelectedLanguage, -99), 0) << "stored back";
    } else {
      EXPECT_EQ(stored_.hasKey(keys::kSelectedLanguage), c.stored.has_value()) << "nothing written";
    }
  }
}

// Three languages of one level each, the level named after its language.
std::shared_ptr<const CatalogueText> threeLanguagesText() {
  std::string document = R"({"languages":[)";
  for (const char* name : {"tr", "en", "de"})
    document += std::string(R"({"language":")") + name + R"(","levels":[{"id":1,"name":"level )" + name + R"("}]},)";
  // Turns the comma after the last language into the bracket that closes the list; the brace that
  // closes the document is added in the next line.
  document.back() = ']';
  return std::make_shared<const CatalogueText>(CatalogueText{document + "}", CatalogueText::Form::Document, "t"});
}

TEST_F(StoredPlace, TheLanguageChosenHasItsLevelsReadFromTheCatalogueText) {
  stored_.setInt(keys::kSelectedLanguage, 1);
  GameSession session = this->session();
  const auto text = threeLanguagesText();
  // Read for language 1, so just "en" has its levels at first. The text is handed over with the
  // records because the session needs it to read the levels of another language later.
  session.takeCatalogue(std::make_shared<const Languages>(*text->read(1)), text);
  // Holds on to the catalogue as a screen would, to compare it after the language has changed.
  const std::shared_ptr<const Languages> first = session.catalogue();
  ASSERT_NE(session.currentLevel(), nullptr);
  EXPECT_EQ(session.currentLevel()->name, "level en");
  EXPECT_TRUE(first->at(0).levels.empty());

  session.chooseLanguage(2);
  ASSERT_NE(session.currentLevel(), nullptr);
  EXPECT_EQ(session.currentLevel()->name, "level de");
  EXPECT_EQ(session.catalogue()->at(0).language, "tr");
  EXPECT_EQ(first->at(2).levels.size(), 0u) << "the catalogue a screen holds is never changed";
  // Moving by startAt must bring in the levels of the new language just as chooseLanguage does.
  session.startAt({0, 1, 0, Avatar::Boy});
  ASSERT_NE(session.currentLevel(), nullptr);
  EXPECT_EQ(session.currentLevel()->name, "level tr");

  // The session's own catalogue has the levels of one language at a time; this gives a separate
  // list in which each language has its levels.
  const Languages every = session.everyLanguage();
  ASSERT_EQ(every.size(), 3u);
  for (const Language& language : every) EXPECT_EQ(language.levels.at(0).name, "level " + language.language);
}

TEST_F(StoredPlace, AStoredAvatarOtherThanTheGirlMeansTheBoyAndAnOddOneIsTold) {
  struct Case {
    std::optional<std::string> stored;  // none: never chosen
    Avatar avatar;
    bool told;
  };
  // 0 is the girl and 1 the boy. Other numbers, and a text where a number belongs, also mean the
  // boy but leave one line in the log, whereas a missing key is normal and leaves none.
  const std::vector<Case> cases = {
      {std::nullopt, Avatar::Boy, false}, {"0", Avatar::Girl, false}, {"1", Avatar::Boy, false},
      {"2", Avatar::Boy, true},           {"-1", Avatar::Boy, true},  {"girl", Avatar::Boy, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + c.stored.value_or("nothing"));
    stored_.deleteKey(keys::kAvatar);
    if (c.stored) {
      // Numbers are stored as numbers and "girl" as a text, so that the session meets a value of
      // the wrong type as well as one out of range.
      bool number = c.stored->find_first_not_of("-0123456789") == std::string::npos;
      if (number)
        stored_.setInt(keys::kAvatar, std::stoi(*c.stored));
      else
        stored_.setString(keys::kAvatar, *c.stored);
    }
    engine::log().clear();
    EXPECT_EQ(session().place().avatar, c.avatar);
    EXPECT_EQ(engine::log().lines().size(), c.told ? 1u : 0u);
    EXPECT_EQ(stored_.hasKey(keys::kAvatar), c.stored.has_value()) << "read, never rewritten";
  }
}

TEST_F(StoredPlace, AChoiceIsStoredAndTheNextSessionReadsIt) {
  {
    GameSession first = session();
    EXPECT_FALSE(first.languageChosen());
    // No catalogue has been taken yet, so index 3 is stored without being checked against one.
    first.chooseLanguage(3);
    first.chooseAvatar(Avatar::Girl);
    first.moveTo(2, 1);
    EXPECT_TRUE(first.languageChosen());
  }
  EXPECT_EQ(stored_.getInt(keys::kFirstOpen, 0), 1);
  EXPECT_EQ(stored_.getInt(keys::kSelectedLanguage, -1), 3);
  // The girl is stored as 0, so the default has to be another number for a missing key to show.
  EXPECT_EQ(stored_.getInt(keys::kAvatar, -1), 0);
  GameSession next = session();
  EXPECT_TRUE(next.languageChosen());
  EXPECT_EQ(next.place().language, 3);
  EXPECT_EQ(next.place().avatar, Avatar::Girl);
  // The first session had moved to level 2 and quiz 1; a new one starts at level 1 and quiz 0
  // again.
  EXPECT_EQ(next.place().level, 1) << "the level and quiz are not stored";
  EXPECT_EQ(next.place().quiz, 0);
}

TEST_F(StoredPlace, AFirstOpenWithoutItsLanguageIsNoChoice) {
  stored_.setInt(keys::kFirstOpen, 1);
  EXPECT_FALSE(session().languageChosen());
  // The second half swaps the keys: either one alone does not count as a choice, so both must be
  // present.
  stored_.deleteKey(keys::kFirstOpen);
  stored_.setInt(keys::kSelectedLanguage, 2);
  EXPECT_FALSE(session().languageChosen());
}

}  // namespace
}  // namespace content
