// How a label's text is set in lines, apart from any font: a measure in which every letter is half the
// font size wide. Lines break at blanks (or only at a separator), a word wider than a line is cut with
// hyphens, and best fit prefers a smaller size to a cut word.
#include "engine/media/text_layout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using engine::TextLayout;
using engine::TextRules;

// Makes widths that can be worked out by hand, so the expected lines hold on any machine, whatever
// fonts it has.
class HalfSizeLetters : public engine::TextMeasure {
 public:
  int width(std::string_view line, int pixels) override {
    int letters = 0;
    // In UTF-8 the bytes after a character's first have 10 as their top bits. Skipping those
    // counts characters and not bytes: "ç" has two bytes and "…" three, yet each counts as one
    // letter.
    for (char c : line) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // Multiplies before halving, so an odd size loses at most half a pixel a line and not one per
    // letter: 3 letters at 15 pixels are 22 wide.
    return letters * pixels / 2;
  }
  // Whole-number division: 24 for 20 pixels, 16 for 14.
  int lineSkip(int pixels) override { return pixels + pixels / 5; }
  int lineHeight(int pixels) override { return pixels; }
};

TextLayout laidOut(const std::string& text, const TextRules& rules) {
  HalfSizeLetters measure;
  return engine::layoutText(text, rules, measure);
}

// With largest and smallest equal there is just one size to set the text in. The default height
// has room for some forty lines at 20 pixels, so it does not limit the short texts that leave it
// out.
TextRules fixedSize(int pixels, int width, int height = 1000) {
  TextRules rules;
  rules.largest = rules.smallest = pixels;
  rules.width = width;
  rules.height = height;
  return rules;
}

TextRules bestFit(int largest, int smallest, int width, int height) {
  TextRules rules = fixedSize(largest, width, height);
  rules.smallest = smallest;
  rules.bestFit = true;
  return rules;
}

// Takes the rules by value, so it can be wrapped round fixedSize() or bestFit() in a table entry.
TextRules joinedBy(const std::string& separator, TextRules rules) {
  rules.separator = separator;
  return rules;
}

struct Case {
  const char* what;
  std::string text;
  TextRules rules;
  std::vector<std::string> lines;
  int pixels;
};

class LineBreaking : public testing::TestWithParam<Case> {};

TEST_P(LineBreaking, SetsTheTextInTheseLines) {
  const Case& c = GetParam();
  TextLayout layout = laidOut(c.text, c.rules);
  // The hyphen has to fit as well. At 60 pixels a line holds six letters, so "Musikinstrumente"
  // gives five and a hyphen twice, and the last six letters fill a line without one.
  EXPECT_EQ(layout.lines, c.lines);
  // Best fit takes the largest size that works. The 16 letters of "Musikinstrumente" are 96 wide
  // at 12 pixels and 104 at 13, so a box of 100 gives 12. Two lines are 16 + 14 = 30 high at 14
  // pixels and 18 + 15 = 33 at 15, so a height of 30 gives 14.
  EXPECT_EQ(layout.pixels, c.pixels);
}

// 20 pixel letters are 10 pixels wide.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineBreaking,
    testing::Values(
        Case{"words fill a line and the rest goes on", "aa bb cc dd", fixedSize(20, 50), {"aa bb", "cc dd"}, 20},
        Case{"a line break in the text stays", "aa\nbb", fixedSize(20, 200), {"aa", "bb"}, 20},
        Case{"a word wider than the line is cut with hyphens",
             "Musikinstrumente",
             fixedSize(20, 60),
             {"Musik-", "instr-", "umente"},
             20},
        Case{"letters beyond ASCII are never split", "çğıöüşçğıöüş", fixedSize(20, 60), {"çğıöü-", "şçğıö-", "üş"}, 20},
        Case{"best fit shrinks a long word before it would cut it",
             "Musikinstrumente",
             bestFit(20, 8, 100, 100),
             {"Musikinstrumente"},
             12},
        Case{"best fit cuts only at its smallest size",
             "Musikinstrumente",
             bestFit(20, 10, 60, 100),
             {"Musikinstru-", "mente"},
             10},
        Case{"best fit keeps the lines within the height",
             "aa bb cc dd",
             bestFit(20, 4, 50, 30),
             {"aa bb", "cc dd"},
             14},
        Case{"a joined line breaks only at its separators, which go with the break",
             "Türkçe - English - Deutsch - Français - Español",
             joinedBy(" - ", fixedSize(20, 300)),
             {"Türkçe - English - Deutsch", "Français - Español"},
             20},
        Case{"an item of a joined line that is too wide alone breaks at its blanks",
             "Português do Brasil - English",
             joinedBy(" - ", fixedSize(20, 110)),
             {"Português", "do Brasil", "English"},
             20},
        Case{"without wrapping only line breaks break",
             "aa bb\ncc",
             [] {
               // Ten pixels hold a single letter, yet the expected first line is 50 wide: with
               // wrapping off the width breaks nothing.
               TextRules r = fixedSize(20, 10);
               r.wrap = false;
               return r;
             }(),
             {"aa bb", "cc"},
             20}),
    [](const testing::TestParamInfo<Case>& test) {
      // GoogleTest allows only letters, digits and underscores in these names, and they must be
      // unique. Two descriptions that differ only in punctuation would end up the same.
      std::string name = test.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(TextLayout, ACutWordIsMarkedAndNoLineIsWiderThanTheBox) {
  TextLayout layout = laidOut("Spielzeugeisenbahn und Musikinstrumente", fixedSize(20, 80));
  // wordsCut tells of words divided by hyphens; `cut`, checked further down, tells of text that
  // was left out.
  EXPECT_TRUE(layout.wordsCut);
  HalfSizeLetters measure;
  for (const std::string& line : layout.lines) EXPECT_LE(measure.width(line, 20), 80) << line;
  // This text is wider than the box too, but each of its words is at most five letters in a line
  // that holds eight, so breaks at blanks are enough.
  EXPECT_FALSE(laidOut("Spiel und Musik", fixedSize(20, 80)).wordsCut);
}

// A measure that counts what it is asked to measure, to show that a text's cost is what its box shows.
class CountingMeasure : public HalfSizeLetters {
 public:
  long long measured = 0;  // bytes
  // Counts, then answers as the base class does, so the layout comes out the same as without
  // counting. Each call adds the full length of the line it is given, so one call with the whole
  // text would show up in the sum.
  int width(std::string_view line, int pixels) override {
    measured += static_cast<long long>(line.size());
    return HalfSizeLetters::width(line, pixels);
  }
};

// Has no field for the size or for being cut, as each case here expects the text to be cut.
struct CutCase {
  const char* what;
  std::string text;
  TextRules rules;
  std::vector<std::string> lines;
};

class Cutting : public testing::TestWithParam<CutCase> {};

TEST_P(Cutting, ATextLongerThanTheBoxEndsInAnEllipsis) {
  const CutCase& c = GetParam();
  TextLayout layout = laidOut(c.text, c.rules);
  EXPECT_EQ(layout.lines, c.lines);
  EXPECT_TRUE(layout.cut);
  HalfSizeLetters measure;
  for (const std::string& line : layout.lines) EXPECT_LE(measure.width(line, layout.pixels), c.rules.width) << line;
  // A box lower than a line still shows one line, which is then higher than the box: 20 pixels in
  // a box of 5. The height can be checked only where a line fits.
  if (c.rules.height >= layout.pixels) {
    EXPECT_LE(layout.height, c.rules.height);
  }
}

// 20 pixel letters are 10 pixels wide, lines 24 pixels apart: a box 50 high holds two lines.
INSTANTIATE_TEST_SUITE_P(
    Texts, Cutting,
    testing::Values(
        CutCase{"lines below the box are left out", "aa bb cc dd ee ff", fixedSize(20, 50, 50), {"aa bb", "cc d…"}},
        CutCase{"a long word's pieces stop at the box",
                "abcdefghijklmnopqrstuvwxyz",
                fixedSize(20, 60, 50),
                {"abcde-", "fghij…"}},
        CutCase{"best fit cuts at its smallest size",
                "aa bb cc dd ee ff gg hh ii jj",
                bestFit(20, 10, 50, 25),
                {"aa bb cc", "dd ee ff…"}},
        CutCase{"a letter beyond ASCII is never split by the ellipsis",
                "çğıöüş çğıöüş çğıöüş",
                fixedSize(20, 60, 20),
                {"çğıöü…"}},
        CutCase{"a box lower than a line shows one line", "aa bb cc", fixedSize(20, 50, 5), {"aa b…"}},
        CutCase{"thousands of letters are cut before they are measured",
                std::string(20000, 'x'),
                fixedSize(20, 60, 50),
                {"xxxxx-", "xxxxx…"}},
        CutCase{"a line that is not wrapped is cut to the box once the text is too long",
                std::string(20000, 'y'),
                [] {
                  // Room for one line of six letters: five of the text and the ellipsis.
                  TextRules r = fixedSize(20, 60, 20);
                  r.wrap = false;
                  return r;
                }(),
                {"yyyyy…"}}),
    [](const testing::TestParamInfo<CutCase>& test) {
      std::string name = test.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(TextLayout, ATextThatFitsIsNotCut) {
  // Two lines at 20 pixels are 24 + 20 = 44 high, within 48, so best fit has no need to go below
  // its largest size either.
  for (const TextRules& rules : {fixedSize(20, 50, 48), bestFit(20, 10, 50, 48)}) {
    TextLayout layout = laidOut("aa bb cc dd", rules);
    EXPECT_FALSE(layout.cut);
    for (const std::string& line : layout.lines) EXPECT_EQ(line.find("…"), std::string::npos) << line;
  }
}

// A name of 20,000 letters once cost seconds a frame: what is measured now grows with the box, not the text.
TEST(TextLayout, WhatIsMeasuredDependsOnTheBoxNotOnTheTextsLength) {
  // Two long words with a blank between, so neither a search for the next blank nor the text after
  // the first word may add to what is measured.
  auto measuredFor = [](std::size_t letters) {
    CountingMeasure measure;
    engine::layoutText(std::string(letters, 'x') + " " + std::string(letters, 'z'), bestFit(40, 10, 300, 100), measure);
    return measure.measured;
  };
  // Equal to the byte, though one text is a hundred times longer. Even the shorter one is far more
  // than the box can show: at 10 pixels it holds 60 letters a line and 8 lines.
  EXPECT_EQ(measuredFor(10000), measuredFor(1000000));
}

TEST(TextLayout, TheBlockIsAsWideAsItsWidestLineAndAsHighAsItsLines) {
  TextLayout layout = laidOut("aaaa bb\ncc", fixedSize(20, 200));
  // The widest line is "aaaa bb", seven letters of 10 pixels. In the height the last line counts
  // with its own 20 pixels and not with the 24 to a next line.
  EXPECT_EQ(layout.width, 70);
  EXPECT_EQ(layout.height, 24 + 20);
}

}  // namespace
