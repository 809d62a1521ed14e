#include "engine/media/text_layout.h"

#include <algorithm>
#include <optional>

namespace engine {
namespace {

constexpr std::string_view kBlank = " ";

std::vector<std::string> splitAt(std::string_view text, std::string_view mark) {
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    std::size_t at = text.find(mark, from);
    parts.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + mark.size();
  }
}

// The bytes of the UTF-8 character that starts at `at`, so that a cut never splits a letter.
std::size_t characterLength(std::string_view text, std::size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  return std::min(length, text.size() - at);
}

// Fills lines of one width, unit by unit: a unit joins the line it fits on, or starts the next one.
class LineSetter {
 public:
  LineSetter(TextMeasure& measure, int pixels, int width) : measure_(measure), pixels_(pixels), width_(width) {}

  // The units of `text` between its joiners (blanks or a separator), continuing the open line.
  void addUnits(std::string_view text, std::string_view joiner) {
    for (const std::string& unit : splitAt(text, joiner)) {
      std::string joined = line_ + std::string(joiner) + unit;
      if (open_ && fits(joined)) {
        line_ = std::move(joined);
        continue;
      }
      if (open_) finishLine();
      startLine(unit, joiner);
    }
  }

  void finishLine() {
    lines_.push_back(std::move(line_));
    line_.clear();
    open_ = false;
  }

  std::vector<std::string> takeLines() { return std::move(lines_); }
  bool wordsCut() const { return wordsCut_; }

 private:
  bool fits(std::string_view line) const { return measure_.width(line, pixels_) <= width_; }

  void startLine(const std::string& unit, std::string_view joiner) {
    if (fits(unit)) {
      line_ = unit;
      open_ = true;
    } else if (joiner != kBlank) {
      addUnits(unit, kBlank);  // an item of a joined line that is too wide alone: at its own blanks
    } else {
      cutWord(unit);
    }
  }

  void cutWord(std::string_view word) {
    wordsCut_ = true;
    while (!fits(word)) {
      std::size_t end = 0;
      for (std::size_t next = characterLength(word, 0); next < word.size(); next += characterLength(word, next)) {
        if (!fits(std::string(word.substr(0, next)) + std::string(kCutMark))) break;
        end = next;
      }
      // A single letter wider than the line stands alone.
      if (end == 0) end = characterLength(word, 0);
      if (end >= word.size()) break;
      lines_.push_back(std::string(word.substr(0, end)) + std::string(kCutMark));
      word.remove_prefix(end);
    }
    line_ = std::string(word);
    open_ = true;
  }

  TextMeasure& measure_;
  int pixels_;
  int width_;
  std::vector<std::string> lines_;
  std::string line_;
  bool open_ = false;
  bool wordsCut_ = false;
};

TextLayout layoutAt(const std::string& text, const TextRules& rules, TextMeasure& measure, int pixels) {
  TextLayout layout;
  layout.pixels = pixels;
  if (rules.wrap) {
    LineSetter setter(measure, pixels, rules.width);
    std::string_view joiner = rules.separator.empty() ? kBlank : std::string_view(rules.separator);
    for (const std::string& paragraph : splitAt(text, "\n")) {
      setter.addUnits(paragraph, joiner);
      setter.finishLine();
    }
    layout.lines = setter.takeLines();
    layout.wordsCut = setter.wordsCut();
  } else {
    layout.lines = splitAt(text, "\n");
  }
  for (const std::string& line : layout.lines) layout.width = std::max(layout.width, measure.width(line, pixels));
  int count = static_cast<int>(layout.lines.size());
  layout.height = (count - 1) * measure.lineSkip(pixels) + measure.lineHeight(pixels);
  return layout;
}

bool fitsWhole(const TextLayout& layout, const TextRules& rules) {
  return !layout.wordsCut && layout.width <= rules.width && layout.height <= rules.height;
}

}  // namespace

TextLayout layoutText(const std::string& text, const TextRules& rules, TextMeasure& measure) {
  TextLayout largest = layoutAt(text, rules, measure, rules.largest);
  if (!rules.bestFit || fitsWhole(largest, rules)) return largest;
  // The largest size that fits, found by halving.
  std::optional<TextLayout> found;
  for (int low = rules.smallest, high = rules.largest - 1; low <= high;) {
    int middle = (low + high) / 2;
    TextLayout tried = layoutAt(text, rules, measure, middle);
    if (fitsWhole(tried, rules)) {
      found = std::move(tried);
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found ? std::move(*found) : layoutAt(text, rules, measure, rules.smallest);
}

}  // namespace engine
