// A line of text as the runs that are drawn one after the other, left to right: each in one font (the
// first that has its letters, so that a name in another script or an emoji never shows as boxes) and one
// direction. Hebrew and Arabic letters run right to left; a line whose first letter that has a direction
// is one of theirs reads from the right, with words of left-to-right scripts and numbers kept in their own
// order inside it. Blanks and punctuation take the direction of the letters on both sides of them, or the
// line's where the two differ. Only the text is turned: the line is still placed as its label aligns it.
//
// This is the part of the Unicode bidirectional algorithm that names need (no embeddings, no mirrored
// brackets); the shaping itself (joined Arabic letters) is the font library's, run by run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextRun {
  std::string text;  // in reading order; a right-to-left run is turned over when it is shaped
  std::size_t font = 0;
  bool rightToLeft = false;
  const char* script = "Latn";  // ISO 15924, for shaping: "Arab", "Hebr", "Cyrl", "Grek", "Latn" or "Zyyy"
};

// Whether font number `font` (0 the game's own, then its fallbacks in order) has a glyph for a character.
using FontHas = std::function<bool(std::size_t font, char32_t)>;

// The line's runs in the order they are drawn, from the left. A character goes to the first of the fonts
// that has it (the game's own when none has); a blank or a mark stays in the run it follows when that
// run's font has it, so that words of one script are shaped together.
std::vector<TextRun> textRuns(std::string_view line, std::size_t fontCount, const FontHas& fontHas);

// The characters of UTF-8 text; a byte that starts no character stands for itself.
std::u32string decodeUtf8(std::string_view text);
// The bytes of the UTF-8 character that starts at `at` (1 for a byte that starts none), so that a cut never
// splits a letter.
std::size_t characterLength(std::string_view text, std::size_t at);

}  // namespace engine
