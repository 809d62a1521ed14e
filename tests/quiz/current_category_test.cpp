// The main category that the game screen and its bubbles both play: one lookup, safe for any stored place.
#include "quiz/main_script.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quiz {
namespace {

// The names are taken by value so that each can be moved out of the list. Categories keep the
// order given, which makes a name's position its category number.
content::CategoryModel::Level levelWithCategories(std::vector<std::string> names) {
  content::CategoryModel::Level level;
  for (auto& name : names) {
    content::CategoryModel::MainCategory category;
    category.name = std::move(name);
    level.mainCategories.push_back(std::move(category));
  }
  return level;
}

// The level and the category number are static and outlive a test, so they are put back afterwards
// for whatever runs next in the same process.
class CurrentMainCategory : public ::testing::Test {
 protected:
  void TearDown() override {
    state::CategoryScript::currentlevelInfo.reset();
    state::CategoryScript::category_number = 0;
  }
};

TEST_F(CurrentMainCategory, IsTheEntryOfTheCurrentLevelOrNoneOutsideIt) {
  struct Case {
    bool levelSet;
    int categoryNumber;
    const char* expected;  // null: no category
  };
  // The level has three categories, so 2 is the last valid number and 3 is one past the end. The
  // first case uses 0, which would be valid, to show that a missing level alone gives null.
  const Case cases[] = {
      {false, 0, nullptr}, {true, -1, nullptr}, {true, 3, nullptr}, {true, 0, "fruit"}, {true, 2, "toys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("category_number " + std::to_string(c.categoryNumber) + (c.levelSet ? "" : ", no level"));
    // Without this reset the level of an earlier case would still be set when a case asks for
    // none.
    state::CategoryScript::currentlevelInfo.reset();
    if (c.levelSet) state::CategoryScript::currentlevelInfo = levelWithCategories({"fruit", "animals", "toys"});
    state::CategoryScript::category_number = c.categoryNumber;
    const auto* category = currentMainCategory();
    if (!c.expected) {
      EXPECT_EQ(category, nullptr);
    } else {
      // Ends the test on null, since the next line reads through the pointer.
      ASSERT_NE(category, nullptr);
      EXPECT_EQ(category->name, c.expected);
    }
  }
}

}  // namespace
}  // namespace quiz
