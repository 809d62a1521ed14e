// A line as the runs it is drawn in, apart from any font: which font each character comes from, and the
// order and direction of the runs, for left-to-right and right-to-left lines and the two mixed.
#include "engine/media/text_runs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using engine::TextRun;

// Four fonts: 0 Latin and Cyrillic, 1 Arabic, 2 Hebrew, 3 emoji; every one has the blank, the emoji font the
// digits too (as Noto Color Emoji has, for its keycaps).
bool fontHas(std::size_t font, char32_t c) {
  bool blank = c == ' ';
  switch (font) {
    case 0:
      return c < 0x0250 || (c >= 0x0400 && c <= 0x04FF);
    case 1:
      return blank || (c >= 0x0600 && c <= 0x06FF);
    case 2:
      return blank || (c >= 0x0590 && c <= 0x05FF);
    default:
      return blank || (c >= '0' && c <= '9') || (c >= 0x2B00 && c <= 0x2BFF) || c >= 0x1F300;
  }
}

struct Expected {
  std::string text;
  std::size_t font;
  bool rightToLeft;
  std::string script;
};

struct Case {
  const char* what;
  std::string line;
  std::vector<Expected> runs;  // from the left
};

class Runs : public testing::TestWithParam<Case> {};

TEST_P(Runs, AreDrawnInThisOrderFromTheLeft) {
  const Case& c = GetParam();
  std::vector<TextRun> runs = engine::textRuns(c.line, 4, fontHas);
  ASSERT_EQ(runs.size(), c.runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    EXPECT_EQ(runs[i].text, c.runs[i].text);
    EXPECT_EQ(runs[i].font, c.runs[i].font);
    EXPECT_EQ(runs[i].rightToLeft, c.runs[i].rightToLeft);
    EXPECT_EQ(runs[i].script, c.runs[i].script);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Runs,
    testing::Values(
        Case{"a latin line is one run", "Deutsch", {{"Deutsch", 0, false, "Latn"}}},
        Case{"a cyrillic line is one run of its script", "Русский язык", {{"Русский язык", 0, false, "Cyrl"}}},
        Case{"hebrew words and the blank between them are one run from the right",
             "שלום עולם",
             {{"שלום עולם", 2, true, "Hebr"}}},
        Case{"arabic goes to the arabic font", "العربية", {{"العربية", 1, true, "Arab"}}},
        Case{"a hebrew word after a latin one stays on the right of a left-to-right line",
             "Hello שלום",
             {{"Hello ", 0, false, "Latn"}, {"שלום", 2, true, "Hebr"}}},
        Case{
            "a latin word inside a right-to-left line keeps its own order in the middle",
            "שלום abc עולם",
            {{"עולם", 2, true, "Hebr"}, {" ", 0, true, "Zyyy"}, {"abc", 0, false, "Latn"}, {"שלום ", 2, true, "Hebr"}}},
        Case{"numbers in an arabic line read left to right, on the left of the word before them",
             "مرحبا 123",
             {{"123", 0, false, "Latn"}, {"مرحبا ", 1, true, "Arab"}}},
        Case{"an emoji goes to the emoji font, and its joiner with it",
             "cat 🐈\u200d⬛",
             {{"cat ", 0, false, "Latn"}, {"🐈\u200d⬛", 3, false, "Zyyy"}}},
        Case{"a character no font has stays with the game's font", "a\uE000", {{"a\uE000", 0, false, "Latn"}}}),
    [](const testing::TestParamInfo<Case>& test) {
      std::string name = test.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(TextRuns, UtfEightIsReadAsCharactersAndAStrayByteAsItself) {
  EXPECT_EQ(engine::decodeUtf8("aç€😀"), std::u32string(U"aç€😀"));
  EXPECT_EQ(engine::decodeUtf8("a\xFF"), (std::u32string{U'a', char32_t{0xFF}}));
  EXPECT_EQ(engine::decodeUtf8("\xE2\x82"), (std::u32string{char32_t{0xE2}, char32_t{0x82}}));
}

}  // namespace
