// Reading JSON into records by member name: from a tree, and straight from the text, which must take and
// refuse the same documents.
#include "engine/core/json_record.h"
#include "engine/core/json_text_reader.h"

#include <gtest/gtest.h>

namespace {

using engine::member;

// The defaults differ from what zeroed fields would hold, so a test can tell a member that was
// left out from one that was read as zero or empty. jsonFields pairs each JSON name with the field
// it fills; a field not listed there would not be read by name.
struct Concept {
  int id = -1;
  std::string name = "unnamed";
  double weight = 0.5;
  bool spoken = false;
  static constexpr auto jsonFields =
      std::make_tuple(member("id", &Concept::id), member("name", &Concept::name), member("weight", &Concept::weight),
                      member("spoken", &Concept::spoken));
};

// Combines the ways a record can hold others: directly, in a list, and beside a list of plain
// numbers.
struct Quiz {
  std::string title;
  Concept cover;
  std::vector<Concept> concepts;
  std::vector<int> order;
  static constexpr auto jsonFields =
      std::make_tuple(member("title", &Quiz::title), member("cover", &Quiz::cover), member("concepts", &Quiz::concepts),
                      member("order", &Quiz::order));
};

// The outermost record of most tests. Its list of lists makes error paths with two indexes in a
// row, such as tags[1][1].
struct Book {
  std::vector<Quiz> quizzes;
  std::vector<std::vector<std::string>> tags;
  static constexpr auto jsonFields = std::make_tuple(member("quizzes", &Book::quizzes), member("tags", &Book::tags));
};

// Gives parseRecord() the same static read() as the type below, so that one test body can be run
// with either. Both return an empty optional on failure and take a place for the error text.
struct ThroughATree {
  template <class T>
  static std::optional<T> read(std::string_view text, std::string* error = nullptr) {
    return engine::parseRecord<T>(text, error);
  }
};
// Calls readRecordFromText(), the way that needs no tree, with the same signature and the same
// handling of errors.
struct StraightFromTheText {
  template <class T>
  static std::optional<T> read(std::string_view text, std::string* error = nullptr) {
    return engine::readRecordFromText<T>(text, error);
  }
};

template <class Reader>
class JsonRecord : public testing::Test {};
using Readers = testing::Types<ThroughATree, StraightFromTheText>;
// Each TYPED_TEST below runs once per reader with TypeParam set to it, so any difference between
// the two fails for one of them by name.
TYPED_TEST_SUITE(JsonRecord, Readers);

TYPED_TEST(JsonRecord, ReadsNestedRecordsAndLists) {
  // `template` is needed because TypeParam is a dependent type; without it the `<` would be taken
  // for a comparison. The text mixes whole and real weights and has the lowest 32-bit int as an
  // id.
  const auto book = TypeParam::template read<Book>(R"({
    "quizzes": [
      {"title": "Hayvanlar", "cover": {"id": 9, "name": "kedi", "weight": 2, "spoken": true},
       "concepts": [{"id": 1, "name": "köpek"}, {"id": -2147483648, "name": "balık", "weight": -1.25}],
       "order": [2, 1]}
    ],
    "tags": [["a", "b"], []]
  })");
  ASSERT_TRUE(book);
  ASSERT_EQ(book->quizzes.size(), 1u);
  const Quiz& quiz = book->quizzes[0];
  EXPECT_EQ(quiz.title, "Hayvanlar");
  EXPECT_EQ(quiz.cover.id, 9);
  // Written as 2 in the text: a whole number is accepted for a double.
  EXPECT_EQ(quiz.cover.weight, 2.0);
  EXPECT_TRUE(quiz.cover.spoken);
  ASSERT_EQ(quiz.concepts.size(), 2u);
  EXPECT_EQ(quiz.concepts[0].name, "köpek");
  // The first entry has no weight and keeps 0.5; the second gives its own, so entries do not pass
  // values on to one another.
  EXPECT_EQ(quiz.concepts[0].weight, 0.5);
  EXPECT_EQ(quiz.concepts[1].id, -2147483648);
  EXPECT_EQ(quiz.concepts[1].weight, -1.25);
  EXPECT_EQ(quiz.order, (std::vector<int>{2, 1}));
  EXPECT_EQ(book->tags, (std::vector<std::vector<std::string>>{{"a", "b"}, {}}));
}

TYPED_TEST(JsonRecord, UnknownMembersAreIgnoredWhereverTheyStand) {
  // Unknown members stand first, between and last, and some hold nested values that must be passed
  // over whole. "id2" begins like the known "id" but holds a string, so matching by prefix would
  // fail here.
  const auto book = TypeParam::template read<Book>(R"({
    "version": 3, "quizzes": [{"extra": {"deep": [1, {"x": null}]}, "title": "T",
    "concepts": [{"id": 4, "colour": "red", "id2": "not an int"}], "cover": {"unused": []}}], "status": "ok"
  })");
  ASSERT_TRUE(book);
  EXPECT_EQ(book->quizzes[0].title, "T");
  EXPECT_EQ(book->quizzes[0].concepts[0].id, 4);
}

TYPED_TEST(JsonRecord, MissingMembersKeepTheirDefaults) {
  // Null is taken for a list and leaves it empty, whereas null for a string or a record is an
  // error in the test below. The empty object still makes one entry, filled with defaults.
  const auto quiz = TypeParam::template read<Quiz>(R"({"concepts": [{}], "order": null})");
  ASSERT_TRUE(quiz);
  EXPECT_EQ(quiz->title, "");
  EXPECT_EQ(quiz->cover.id, -1);
  EXPECT_EQ(quiz->cover.name, "unnamed");
  ASSERT_EQ(quiz->concepts.size(), 1u);
  EXPECT_EQ(quiz->concepts[0].id, -1);
  EXPECT_EQ(quiz->concepts[0].name, "unnamed");
  EXPECT_FALSE(quiz->concepts[0].spoken);
  EXPECT_TRUE(quiz->order.empty());
}

TYPED_TEST(JsonRecord, BadDocumentsAreErrorsThatSayWhere) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // a part of the expected error text
  };
  // Paths count from zero, so quizzes[1].concepts[2].id is the third concept of the second quiz.
  // Several faults stand in members that no record has, because passing over a value must still
  // check its syntax, its UTF-8 and its number range. Cases about exact bytes use ordinary
  // literals, as raw ones would not turn \xc3 into a byte. 2147483648 is one above the largest
  // 32-bit int and -2147483649 one below the smallest.
  const Case cases[] = {
      {"a string for an int", R"({"quizzes":[{},{"concepts":[{"id":1},{"id":1},{"id":"3"}]}]})",
       "quizzes[1].concepts[2].id: expected an integer"},
      {"a number for a string", R"({"quizzes":[{"title":5}]})", "quizzes[0].title: expected a string"},
      {"null for a string", R"({"quizzes":[{"title":null}]})", "quizzes[0].title: expected a string"},
      {"a number for a bool", R"({"quizzes":[{"cover":{"spoken":1}}]})",
       "quizzes[0].cover.spoken: expected true or false"},
      {"a string for a double", R"({"quizzes":[{"cover":{"weight":"1.5"}}]})",
       "quizzes[0].cover.weight: expected a number"},
      {"an object for a list", R"({"quizzes":{}})", "quizzes: expected a list"},
      {"a list for a record", R"({"quizzes":[{"cover":[]}]})", "quizzes[0].cover: expected an object"},
      {"null for a record", R"({"quizzes":[{"cover":null}]})", "quizzes[0].cover: expected an object"},
      {"a wrong entry in a nested list", R"({"tags":[["a"],["b",2]]})", "tags[1][1]: expected a string"},
      {"an int above 32 bits", R"({"quizzes":[{"order":[2147483648]}]})",
       "quizzes[0].order[0]: expected a 32-bit integer"},
      {"an int below 32 bits", R"({"quizzes":[{"order":[-2147483649]}]})",
       "quizzes[0].order[0]: expected a 32-bit integer"},
      {"a huge unsigned int", R"({"quizzes":[{"order":[18446744073709551615]}]})", "expected a 32-bit integer"},
      {"a fraction for an int", R"({"quizzes":[{"order":[1.5]}]})", "quizzes[0].order[0]: expected a 32-bit integer"},
      {"a list at the top", "[]", "the document: expected an object"},
      {"not JSON", R"({"quizzes": [)", "parse error"},
      {"empty text", "", "parse error"},
      {"invalid UTF-8", "{\"quizzes\":[{\"title\":\"k\xc3\x28pek\"}]}", "UTF-8"},
      {"invalid UTF-8 in an ignored member", "{\"note\":\"\xff\xfe\"}", "UTF-8"},
      {"an overlong UTF-8 form", "{\"note\":\"\xc0\xaf\"}", "UTF-8"},
      {"a surrogate written in UTF-8", "{\"note\":\"\xed\xa0\x80\"}", "UTF-8"},
      {"UTF-8 cut short at the end of a string", "{\"note\":\"\xe2\x82\"}", "UTF-8"},
      {"a lone high surrogate", R"({"quizzes":[{"title":"\ud83d"}]})", "parse error"},
      {"a lone low surrogate", R"({"quizzes":[{"title":"\ude00x"}]})", "parse error"},
      {"an unknown escape", R"({"note":"\q"})", "parse error"},
      {"a raw control character", "{\"quizzes\":[{\"title\":\"a\tb\"}]}", "parse error"},
      {"a number with a leading zero", R"({"quizzes":[{"order":[01]}]})", "parse error"},
      {"a fraction without digits", R"({"quizzes":[{"order":[1.]}]})", "parse error"},
      {"a lone minus", R"({"note":-})", "parse error"},
      {"a cut literal in an ignored member", R"({"note":tru})", "parse error"},
      {"a missing value", R"({"quizzes":[{"title":}]})", "parse error"},
      {"a string that never ends", R"({"quizzes":[{"title":"T)", "parse error"},
      {"text after the document", R"({"quizzes":[]} x)", "parse error"},
      {"a number beyond a double in an ignored member", R"({"note":[1e400]})", "overflow"},
      {"a whole number beyond a double", "{\"note\":" + std::string(400, '7') + "}", "overflow"},
  };
  for (const Case& c : cases) {
    // Adds the case's description to any failure inside the loop, since the line number is the
    // same for all of them.
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(TypeParam::template read<Book>(c.text, &error));
    // Looks for a part of the message, as the wording around it may differ between the two
    // readers.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TYPED_TEST(JsonRecord, EscapesAreDecodedAndAByteOrderMarkIsPassedOver) {
  const auto quiz = TypeParam::template read<Quiz>(
      "\xEF\xBB\xBF"
      R"({"title": "\"a\\b\/\n\u00e7\ud83d\ude00 k\u00f6pek", "concepts": [{"name": "\u0041"}]})");
  ASSERT_TRUE(quiz);
  EXPECT_EQ(quiz->title, "\"a\\b/\n\u00e7\U0001F600 k\u00f6pek");
  EXPECT_EQ(quiz->concepts.at(0).name, "A");
}

TYPED_TEST(JsonRecord, AWholeNumberWrittenAsARealReadsAsAnInt) {
  // The value decides, not the way it is written: 3.0 has no fraction and fits an int, while 1.5
  // is refused above.
  const auto parsed = TypeParam::template read<Concept>(R"({"id": 3.0})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->id, 3);
}

TEST(JsonRecordFromATree, ReadRecordThrowsWithThePath) {
  // In nlohmann's brace lists, a list made up of pairs that begin with a string becomes an object
  // and any other becomes an array. The extra braces thus give {"quizzes": [{"concepts": [{"name":
  // false}]}]}.
  const nlohmann::json value = {{"quizzes", {{{"concepts", {{{"name", false}}}}}}}};
  try {
    engine::readRecord<Book>(value);
    // Reached only when nothing was thrown; FAIL() returns from the test and does not enter the
    // catch.
    FAIL() << "no error";
  } catch (const engine::JsonRecordError& error) {
    EXPECT_STREQ(error.what(), "quizzes[0].concepts[0].name: expected a string");
  }
}

// nested(3) is "[[[]]]": balanced, so only its depth can be the reason for a refusal.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TYPED_TEST(JsonRecord, NestingBeyondTheLimitIsRefusedWithoutCrashing) {
  // 65 lies just past the limit; 100000 is deep enough that a reader recursing without a limit
  // could run out of stack.
  for (const int depth : {65, 100000}) {
    SCOPED_TRACE(depth);
    std::string error;
    EXPECT_FALSE(TypeParam::template read<Book>(R"({"ignored": )" + nested(depth) + "}", &error));
    EXPECT_NE(error.find("nested deeper than 64"), std::string::npos) << error;
    // A run of opening braces is not valid JSON at any depth above one, so only the refusal is
    // checked here and not the reason given.
    EXPECT_FALSE(TypeParam::template read<Book>(std::string(depth, '{'), &error));
  }
}

TYPED_TEST(JsonRecord, NestingWithinTheLimitReads) {
  // The root object is one level, so an ignored member may hold 63 more.
  const auto book = TypeParam::template read<Book>(R"({"ignored": )" + nested(63) + R"(, "tags": [["kept"]]})");
  ASSERT_TRUE(book);
  EXPECT_EQ(book->tags, (std::vector<std::vector<std::string>>{{"kept"}}));
}

}  // namespace
