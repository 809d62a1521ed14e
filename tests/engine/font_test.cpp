// The game's font with Debian's Noto and WenQuanYi fonts behind it, as the game opens them: names in other
// scripts and emoji draw letters, not the box that stands for a missing one; Arabic letters join; emoji keep their
// colours and are scaled to the line.
#include "engine/media/font.h"
#include "support/temp_folder.h"
#include "test_world.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Returns a new Font on every call, with the main file and the fallbacks in the order gameFacts()
// lists them, so tests share no Font object and one test's drawing cannot affect another's.
engine::Font gameFont() {
  engine::GameFacts game = enginetest::gameFacts();
  return engine::Font(game.fontFile, game.fallbackFontFiles);
}

// Equal largest and smallest sizes pin the text to exactly `pixels`, so results can be compared
// with width() and lineHeight() at the same size. The 2000 by 400 box is far larger than these
// short texts need.
engine::TextLayout oneLine(engine::Font& font, const std::string& text, int pixels) {
  engine::TextRules rules;
  rules.largest = rules.smallest = pixels;
  rules.width = 2000;
  rules.height = 400;
  return engine::layoutText(text, rules, font);
}

// What a drawn text left on its surface, reduced to two counts and one list that tests can
// compare.
struct Ink {
  int covered = 0;   // pixels with any alpha
  int coloured = 0;  // of them, pixels that are not grey
  std::vector<std::uint8_t> alpha;
};

// Lays the text out at 40 pixels, draws it and walks the surface row by row. When nothing is drawn
// the Ink stays at zero with an empty alpha list, so a test that only compares lists must also
// check `covered`.
Ink inkOf(engine::Font& font, const std::string& text) {
  engine::SurfacePtr drawn = font.draw(oneLine(font, text, 40), engine::HorizontalAlign::Left, 0);
  Ink ink;
  if (!drawn) return ink;
  SDL_LockSurface(drawn.get());
  for (int y = 0; y < drawn->h; ++y)
    for (int x = 0; x < drawn->w; ++x) {
      // Rows lie `pitch` bytes apart, which can be more than w * 4, so the offset is counted in
      // bytes: with a pitch of 176, pixel (3, 2) is at 2 * 176 + 3 * 4 = 364. The 4 takes the
      // surface to have 32-bit pixels.
      const auto* p = static_cast<const std::uint8_t*>(drawn->pixels) + static_cast<std::ptrdiff_t>(y) * drawn->pitch +
                      static_cast<std::ptrdiff_t>(x) * 4;
      Uint8 r = 0, g = 0, b = 0, a = 0;
      SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), drawn->format, &r, &g, &b, &a);
      // Stored before transparent pixels are skipped, so the list has w * h entries and two lists
      // differ when either the shapes or the areas differ.
      ink.alpha.push_back(a);
      if (a == 0) continue;
      ++ink.covered;
      // The comparison binds tighter than `?:`, so this adds 1 when the three channels are not all
      // equal. White or grey text adds nothing, however its edges are smoothed.
      ink.coloured += r != g || g != b ? 1 : 0;
    }
  SDL_UnlockSurface(drawn.get());
  return ink;
}

// As many characters that no font has (the private use area's), drawn as the game font's boxes.
std::string boxesFor(const std::string& text) {
  std::string boxes;
  // Works by character, not by byte: the two characters of "中文" take six bytes but give two boxes.
  // Spaces stay spaces, so that words remain apart as in the original text.
  for (char32_t c : engine::decodeUtf8(text)) boxes += c == U' ' ? " " : "\uE000";
  return boxes;
}

class Scripts : public testing::TestWithParam<std::string> {};

// Coverage alone does not show that drawing picks the covering font, so the text is also drawn and
// compared with the same number of boxes.
TEST_P(Scripts, DrawLettersNotBoxes) {
  engine::Font font = gameFont();
  const std::string& text = GetParam();
  for (char32_t c : engine::decodeUtf8(text))
    EXPECT_TRUE(font.covers(c)) << "U+" << std::hex << static_cast<std::uint32_t>(c);
  Ink letters = inkOf(font, text), boxes = inkOf(font, boxesFor(text));
  // An empty drawing would also differ from the boxes, so a minimum of ink is required before the
  // comparison counts.
  EXPECT_GT(letters.covered, 200);
  EXPECT_NE(letters.alpha, boxes.alpha) << "drawn as boxes";
}

INSTANTIATE_TEST_SUITE_P(Names, Scripts,
                         testing::Values("العربية", "עברית", "Русский", "Українська", "Ελληνικά", "Türkçe", "😀🐱",
                                         "Tiếng Việt", "中文", "にっぽん ニッポン", "한국어"));

// Guards the suite above: if some fallback had U+E000, boxesFor() would draw that glyph, and if a
// missing letter drew nothing, text would differ from it trivially.
TEST(Font, ComfortaaLacksTheBoxesCharacterSoTheComparisonMeansSomething) {
  engine::Font font = gameFont();
  EXPECT_FALSE(font.covers(U'\uE000'));
  EXPECT_GT(inkOf(font, "\uE000").covered, 50) << "a missing letter draws a box";
}

TEST(Font, ArabicLettersJoinIntoNarrowerShapesThanTheyHaveAlone) {
  engine::Font font = gameFont();
  const std::string word = "مرحبا";
  int alone = 0;
  // Each letter is measured by itself and so has no neighbour to join; the sum is the width the
  // word would have without shaping.
  for (const std::string letter : {"م", "ر", "ح", "ب", "ا"}) alone += font.width(letter, 40);
  int joined = font.width(word, 40);
  EXPECT_GT(joined, 0);
  // Multiplying before dividing keeps the integer arithmetic meaningful, as 9 / 10 alone is 0.
  // With letters that add up to 100 pixels, the word must stay below 90.
  EXPECT_LT(joined, alone * 9 / 10) << "the letters are not shaped together";
}

TEST(Font, AnEmojiKeepsItsColoursAndTheLineItsHeight) {
  engine::Font font = gameFont();
  Ink emoji = inkOf(font, "😀");
  // More than half of the inked pixels must have a hue, which a glyph used only as a mask for a
  // grey text colour could not give.
  EXPECT_GT(emoji.coloured, emoji.covered / 2) << "the emoji is drawn in the letters' colour";
  engine::TextLayout layout = oneLine(font, "a😀", 40);
  // A letter and an emoji share this line, so a fallback with taller metrics would show up here as
  // a taller line.
  EXPECT_EQ(layout.height, font.lineHeight(40));
  // At 40 pixels the emoji may be at most just under twice as wide as the text size.
  EXPECT_LT(font.width("😀", 40), 80) << "the emoji's bitmap is not scaled to the line";
}

// A path that does not exist must neither stop the Font from being made nor disturb the main font:
// Hebrew is simply not covered, and Latin text still has a width.
TEST(Font, AFallbackThatDoesNotOpenIsLeftOut) {
  engine::Font font(enginetest::gameFacts().fontFile, {"/nonexistent/font.ttf"});
  EXPECT_FALSE(font.covers(U'ש'));
  EXPECT_GT(font.width("abc", 40), 0);
}

// A site that holds back one file until it is there and notes each ask; the test puts the file in place as
// the page would.
class OneFileOnDemand : public engine::FilesOnDemand {
 public:
  explicit OneFileOnDemand(std::filesystem::path file) : file_(std::move(file)) {}
  // Looks at the disk on each call, so the answer turns from true to false as soon as the file
  // exists, with no further signal. Other paths are never held back.
  bool heldBack(const std::filesystem::path& file) const override {
    return file == file_ && !std::filesystem::exists(file);
  }
  // Only notes the request and brings nothing, so the test alone decides when the file appears.
  void askFor(const std::vector<std::filesystem::path>& files) override {
    fetched.insert(fetched.end(), files.begin(), files.end());
  }
  // Keeps repeats and their order, so comparing it with a one-entry list proves both the path and
  // that it was asked for once.
  std::vector<std::filesystem::path> fetched;

 private:
  std::filesystem::path file_;
};

// The game's fallbacks with the emoji font fetched on demand, as the browser has them.
struct EmojiOnDemand {
  // The order of these members matters, since they are initialised from top to bottom: the path
  // needs the folder, the site needs the path, and makeFont() uses both the path and the site's
  // address. Destruction runs the other way, so the font goes before the site it was given.
  std::filesystem::path folder = testsupport::freshFolder("emoji-on-demand");
  std::filesystem::path emojiFile = folder / "NotoColorEmoji.ttf";
  OneFileOnDemand site{emojiFile};
  engine::Font font = makeFont();

  engine::Font makeFont() {
    std::vector<std::filesystem::path> fallbacks = enginetest::gameFacts().fallbackFontFiles;
    // Replaces the emoji font's path where it stands in the list, so its rank among the fallbacks
    // stays the game's.
    for (auto& fallback : fallbacks)
      if (fallback.filename() == "NotoColorEmoji.ttf") fallback = emojiFile;
    return engine::Font(enginetest::gameFacts().fontFile, fallbacks, &site);
  }
  // Can be called once per object: copy_file throws when the target already exists, and also when
  // the system font is not installed.
  void arrive() { std::filesystem::copy_file("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", emojiFile); }
};

TEST(FontOnDemand, IsAskedForOnceAndOnlyWhenALetterHasNoFont) {
  EmojiOnDemand emoji;
  for (const std::string text : {"abc", "Русский", "עברית", "中文", "Tiếng Việt"}) {
    emoji.font.width(text, 40);
    EXPECT_TRUE(emoji.site.fetched.empty()) << text << " has its letters in the open fonts";
  }
  // Two different emoji lack a glyph in the open fonts, yet the expected list has one entry: the
  // second must not ask again.
  emoji.font.width("a😀", 40);
  emoji.font.width("🐱", 40);
  EXPECT_EQ(emoji.site.fetched, std::vector<std::filesystem::path>{emoji.emojiFile});
}

TEST(FontOnDemand, DrawsTheMissingGlyphUntilItComesThenColoursInItsPlaceBeforeWenQuanYi) {
  EmojiOnDemand emoji;
  // Drawn before the file comes, and drawn again afterwards, so a box remembered for this
  // character would be caught further down.
  EXPECT_EQ(inkOf(emoji.font, "😀").alpha, inkOf(emoji.font, "\uE000").alpha) << "not the box of before";
  EXPECT_FALSE(emoji.font.openArrivedFallbacks()) << "nothing has come yet";
  emoji.arrive();
  EXPECT_TRUE(emoji.font.openArrivedFallbacks());
  EXPECT_FALSE(emoji.font.openArrivedFallbacks()) << "opened twice";
  // The heart tests rank: if the arrived font were put behind all the others, one ahead of it that
  // has a heart would draw it without colour.
  for (const std::string text : {"😀", "♥"}) {
    Ink ink = inkOf(emoji.font, text);
    EXPECT_GT(ink.coloured, ink.covered / 2) << text << " is not drawn by the emoji font";
  }
}

TEST(FontOnDemand, OneThatComesBrokenIsLeftOut) {
  EmojiOnDemand emoji;
  emoji.font.width("😀", 40);
  // The temporary stream is closed at the end of this statement, so the file is complete when the
  // next line looks for it. It exists and is thus no longer held back, but it cannot be opened as
  // a font.
  std::ofstream(emoji.emojiFile) << "not a font";
  EXPECT_FALSE(emoji.font.openArrivedFallbacks());
  EXPECT_EQ(inkOf(emoji.font, "😀").coloured, 0);
  EXPECT_GT(emoji.font.width("abc", 40), 0);
}

}  // namespace
