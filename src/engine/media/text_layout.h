// Setting a label's text in lines: where a line may break, which font size fits the label's rectangle, and
// the hyphen that a word too long for any line gets. The font is reached through a measure, so that these
// rules hold (and are tested) apart from any font.
//
//   - A line breaks at a line break in the text and, while wrapping, at a blank between words; the blank
//     goes with the break. A text of items joined by a separator (" - ") breaks only at the separators,
//     which go with the break, so no line starts or ends with one; an item too wide for a line on its own
//     breaks at its blanks.
//   - A word is never broken silently: one wider than a whole line is cut into pieces that end in "-".
//   - Best fit takes the largest size from `largest` down to `smallest` at which the lines fit the box
//     without cutting a word; when none does, the smallest size, with words cut as they must be.
//   - A text longer than the box can show is cut, and ends in an ellipsis: first, before anything is
//     measured, at the most characters its lines could hold (so a name of thousands of letters costs what
//     the box shows), then at the last line that fits its height; its last line shown, and any line still
//     wider than the box, ends in the ellipsis. A box shows at least one line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // The width in pixels of one line of text at a font size in pixels.
  virtual int width(std::string_view line, int pixels) = 0;
  // From one line's top to the next line's top, and the height of one line, at that size.
  virtual int lineSkip(int pixels) = 0;
  virtual int lineHeight(int pixels) = 0;
};

struct TextRules {
  int largest = 1;   // font size in pixels; the only size without best fit
  int smallest = 1;  // best fit's smallest size
  bool bestFit = false;
  bool wrap = true;  // off: lines only at line breaks
  int width = 0;     // the box the lines go in, in pixels
  int height = 0;
  std::string separator;  // "": lines may break at every blank
};

struct TextLayout {
  int pixels = 0;
  std::vector<std::string> lines;
  int width = 0;  // of the widest line
  int height = 0;
  bool wordsCut = false;  // a word was wider than a line and carries hyphens
  bool cut = false;       // the text was longer than the box could show and ends in the ellipsis
};

TextLayout layoutText(const std::string& text, const TextRules& rules, TextMeasure& measure);

// The hyphen that ends each piece of a cut word.
inline constexpr std::string_view kCutMark = "-";
// What ends a text cut short.
inline constexpr std::string_view kEllipsis = "\u2026";

}  // namespace engine
