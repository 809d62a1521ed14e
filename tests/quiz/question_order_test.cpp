// The question order and the answer slate: the shuffle's clock-second reseeding and the slate's rules.
#include "quiz/question_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quiz {
namespace {

using ::testing::UnorderedElementsAreArray;

// Only the id is filled in; tests that need crossWith or notCrossWith set them on the concept
// afterwards. Position follows the order of the ids.
Concepts conceptsWithIds(const std::vector<int>& ids) {
  Concepts concepts;
  for (int id : ids) {
    content::CategoryModel::SubCategory c;
    c.id = id;
    concepts.push_back(c);
  }
  return concepts;
}

// A clock that stands still: the second is captured by value, so the function can be kept and
// called repeatedly with the same answer.
ClockSecond at(int second) {
  return [second] { return second; };
}

// Takes the list by value because shuffled empties the one it is given. Callers can therefore pass
// the same ids again and again.
std::vector<int> shuffledAt(std::vector<int> list, int second, engine::Random& random) {
  return shuffled(list, random, at(second));
}

TEST(Shuffle, EmptiesTheGivenListAndKeepsEveryElement) {
  engine::Random random(3);
  std::vector<int> list = {4, 8, 15, 16, 23, 42};
  std::vector<int> result = shuffled(list, random, at(9));
  EXPECT_TRUE(list.empty());
  EXPECT_THAT(result, UnorderedElementsAreArray({4, 8, 15, 16, 23, 42}));
}

TEST(Shuffle, WithinOneClockSecondEqualListsComeOutAlike) {
  engine::Random random(1);
  std::vector<int> ids = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<int> first = shuffledAt(ids, 31, random);
  random.next();  // whatever was drawn between the two, the reseeding decides
  EXPECT_EQ(shuffledAt(ids, 31, random), first);
  std::set<std::vector<int>> orders;
  // Different seconds may happen to give the same order, so the bar is more than 10 distinct
  // orders out of 60 seconds and not 60.
  for (int second = 0; second < 60; ++second) orders.insert(shuffledAt(ids, second, random));
  EXPECT_GT(orders.size(), 10u) << "different seconds give different orders";
}

TEST(Shuffle, ReseedsBeforeEveryDrawNotOncePerShuffle) {
  // Reseeding before each draw makes every draw the first draw of the same seed: index i of the
  // remaining list follows from the reseeding second and the remaining size alone.
  engine::Random random(1);
  std::vector<int> ids = {10, 20, 30, 40};
  std::vector<int> result = shuffledAt(ids, 12, random);
  std::vector<int> expected, remaining = {10, 20, 30, 40};
  // Rebuilds the expected order by hand: each pass seeds a new generator with 12 and draws once.
  // The upper bound of range is the remaining size, 4, then 3, 2 and 1, and the drawn value serves
  // directly as an index. Erasing keeps the others in order, which the next index depends on.
  while (!remaining.empty()) {
    engine::Random fresh(12);
    int i = fresh.range(0, static_cast<int>(remaining.size()));
    expected.push_back(remaining[static_cast<std::size_t>(i)]);
    remaining.erase(remaining.begin() + i);
  }
  EXPECT_EQ(result, expected);
}

// One row of the slate's rules. The asked id must be among ids, because the test turns its
// position into an index unchecked. slateSize may be less than bubbleCount when too few candidates
// are left.
struct SlateCase {
  std::string name;
  std::vector<int> ids;
  int asked;
  std::string crossWith;
  std::string notCrossWith;
  int bubbleCount;
  std::vector<int> allowedWrong;  // ids that may fill the other slots
  std::size_t slateSize;
};

// The test library finds this by its name and argument type and prints the case's name in place of
// the raw bytes of the struct.
void PrintTo(const SlateCase& c, std::ostream* os) { *os << c.name; }

class Slate : public ::testing::TestWithParam<SlateCase> {};

TEST_P(Slate, HoldsTheAskedConceptOnceAndOnlyAllowedOthers) {
  const SlateCase& c = GetParam();
  Concepts concepts = conceptsWithIds(c.ids);
  // A reference into the list, so the two rule strings set below are in the concepts that
  // answerSlate receives.
  auto& asked = concepts[static_cast<std::size_t>(indexOfConcept(concepts, c.asked))];
  asked.crossWith = c.crossWith;
  asked.notCrossWith = c.notCrossWith;
  for (int second : {0, 13, 59}) {
    engine::Random random(static_cast<std::uint32_t>(second + 5));
    std::vector<int> slate = answerSlate(concepts, c.asked, c.bubbleCount, random, at(second));
    // A wrong size ends the test here, before the contents are searched and an element erased.
    ASSERT_EQ(slate.size(), c.slateSize) << c.name;
    // At least once, not exactly once: with crossWith "1,2" and 1 asked, the three slots hold 1, 1
    // and 2, as the asked id may also be drawn as a candidate.
    EXPECT_GE(std::count(slate.begin(), slate.end(), c.asked), 1) << c.name;
    std::vector<int> others = slate;
    // Removes a single occurrence, the asked slot itself. A second one stays among the others and
    // has to be allowed there like any other id.
    others.erase(std::find(others.begin(), others.end(), c.asked));
    for (int id : others)
      EXPECT_NE(std::find(c.allowedWrong.begin(), c.allowedWrong.end(), id), c.allowedWrong.end())
          << c.name << " shows " << id;
    std::set<int> distinct(others.begin(), others.end());
    EXPECT_EQ(distinct.size(), others.size()) << c.name << ": a candidate is taken once";
  }
}

// Rule entries are matched exactly, blanks included. "2, 3" strikes 2 but not 3, so the asked 1 is
// joined by 3 and 4. In "x,99, 2,3" only 3 names a concept, giving a slate of two although three
// bubbles were wanted: a crossWith list is not topped up from the other concepts.
INSTANTIATE_TEST_SUITE_P(
    Rules, Slate,
    ::testing::Values(SlateCase{"exactly bubbleCount concepts", {1, 2, 3}, 2, "", "", 3, {1, 3}, 3},
                      SlateCase{"one concept, one bubble", {5}, 5, "", "", 1, {}, 1},
                      SlateCase{"crossWith beyond need", {1, 2, 3, 4, 5, 6}, 1, "2,3,4,5", "", 3, {2, 3, 4, 5}, 3},
                      SlateCase{"crossWith holding its own id", {1, 2, 3}, 1, "1,2", "", 3, {1, 2}, 3},
                      SlateCase{"notCrossWith strikes", {1, 2, 3, 4}, 1, "", "3", 3, {2, 4}, 3},
                      SlateCase{"notCrossWith with a blank strikes nothing", {1, 2, 3, 4}, 1, "", "2, 3", 4, {3, 4}, 3},
                      SlateCase{"crossWith entries that name nothing", {1, 2, 3, 4}, 1, "x,99, 2,3", "", 3, {3}, 2},
                      SlateCase{"notCrossWith of an unknown id", {1, 2, 3}, 1, "", "77", 3, {2, 3}, 3},
                      SlateCase{"too few candidates", {1, 2, 3}, 2, "", "1,3", 3, {}, 1}),
    [](const auto& test) {
      std::string name = test.param.name;
      // Test names may hold letters, digits and underscores, so "one concept, one bubble" becomes
      // "one_concept__one_bubble". The cast is needed because isalnum is undefined for negative
      // char values. Names must still differ from each other after the replacement.
      std::replace_if(
          name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return name;
    });

// With as many bubbles as concepts there is no choice of candidates left; only the order can vary,
// so the comparison ignores it.
TEST(Slate, ExactlyBubbleCountConceptsShowsEveryConceptOnce) {
  Concepts concepts = conceptsWithIds({1, 2, 3, 4});
  engine::Random random(2);
  std::vector<int> slate = answerSlate(concepts, 3, 4, random, at(40));
  EXPECT_THAT(slate, UnorderedElementsAreArray({1, 2, 3, 4}));
}

TEST(Slate, TheAskedSlotFollowsTheGeneratorNotTheClock) {
  Concepts concepts = conceptsWithIds({1, 2, 3, 4, 5, 6, 7, 8, 9});
  // One generator serves all twelve questions while the clock stays at 20. A slot drawn right
  // after reseeding with 20 would be the same each time, so the position has to come from a draw
  // that the reseeding does not fix.
  engine::Random random(1);
  std::set<std::size_t> slots;
  for (int question = 0; question < 12; ++question) {
    std::vector<int> slate = answerSlate(concepts, 4, 5, random, at(20));
    slots.insert(static_cast<std::size_t>(std::find(slate.begin(), slate.end(), 4) - slate.begin()));
  }
  EXPECT_GT(slots.size(), 1u) << "within one second the slot still moves from question to question";
}

TEST(BubbleCount, IsHeldWithinOneToNineAndTheConcepts) {
  struct Case {
    int bubbleCount;
    std::size_t concepts;
    int held;
  };
  // The upper limit is the smaller of 9 and the number of concepts: 12 of 20 gives 9, and 9 of 3
  // gives 3. The lower limit of 1 wins over both, so 5 of 0 concepts still gives 1.
  for (const Case& c : {Case{3, 9, 3}, Case{0, 9, 1}, Case{-4, 9, 1}, Case{12, 20, 9}, Case{9, 3, 3}, Case{5, 0, 1}})
    EXPECT_EQ(heldBubbleCount(c.bubbleCount, c.concepts), c.held) << c.bubbleCount << " of " << c.concepts;
}

TEST(FindIndex, GivesThePositionOrMinusOne) {
  Concepts concepts = conceptsWithIds({7, 3, 9});
  EXPECT_EQ(indexOfConcept(concepts, 9), 2);
  EXPECT_EQ(indexOfConcept(concepts, 4), -1);
}

}  // namespace
}  // namespace quiz
