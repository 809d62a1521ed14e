#include "engine/media/text_layout.h"

#include "engine/media/text_runs.h"

#include <algorithm>
#include <optional>

namespace engine {
namespace {

constexpr std::string_view kBlank = " ";

// No letter of a font is narrower than a tenth of its size; what takes no room of its own (an accent, a
// joiner between emoji) rides on a letter. So a line of a box this many pixels wide shows at most
// width / (a tenth of the size) characters: a text longer than that is cut before it is measured at all,
// and measuring costs what the label can show, never what a server sent.
constexpr int kNarrowestLettersPerSize = 10;

int mostCharactersOnALine(int pixels, int width) { return width * kNarrowestLettersPerSize / std::max(1, pixels) + 1; }

std::vector<std::string> splitAt(std::string_view text, std::string_view mark) {
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    std::size_t at = text.find(mark, from);
    parts.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + mark.size();
  }
}

// Whether the text has more than `most` characters, counting no further than that.
bool longerThan(std::string_view text, int most) {
  std::size_t at = 0;
  for (int counted = 0; at < text.size(); at += characterLength(text, at))
    if (++counted > most) return true;
  return false;
}

// Fills lines of one width, unit by unit: a unit joins the line it fits on, or starts the next one. It
// stops one line after the most the box can show, so that what is measured is what could be drawn.
class LineSetter {
 public:
  LineSetter(TextMeasure& measure, int pixels, int width, std::size_t mostLines)
      : measure_(measure),
        pixels_(pixels),
        width_(width),
        most_(mostCharactersOnALine(pixels, width)),
        mostLines_(mostLines) {}

  // Whether the lines already run beyond the box.
  bool full() const { return lines_.size() > mostLines_; }

  // The units of `text` between its joiners (blanks or a separator), continuing the open line.
  void addUnits(std::string_view text, std::string_view joiner) {
    for (const std::string& unit : splitAt(text, joiner)) {
      if (full()) return;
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
    if (full()) return;
    lines_.push_back(std::move(line_));
    line_.clear();
    open_ = false;
  }

  std::vector<std::string> takeLines() { return std::move(lines_); }
  bool wordsCut() const { return wordsCut_; }

 private:
  bool fits(std::string_view line) const { return !longerThan(line, most_) && measure_.width(line, pixels_) <= width_; }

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
    while (!full() && !fits(word)) {
      // The longest piece that fits with its hyphen, among the ends a line can hold: tried at lengths that
      // double, then halving between the last that fitted and the first that did not, so that what is
      // measured grows with the piece, not with the word.
      std::vector<std::size_t> ends;
      for (std::size_t next = characterLength(word, 0); next < word.size() && static_cast<int>(ends.size()) < most_;
           next += characterLength(word, next))
        ends.push_back(next);
      auto pieceFits = [&](std::size_t count) {
        return fits(std::string(word.substr(0, ends[count - 1])) + std::string(kCutMark));
      };
      std::size_t fitting = 0, tried = 1;
      for (; tried <= ends.size() && pieceFits(tried); tried *= 2) fitting = tried;
      for (std::size_t failing = std::min(tried, ends.size() + 1); failing - fitting > 1;) {
        std::size_t middle = (fitting + failing) / 2;
        (pieceFits(middle) ? fitting : failing) = middle;
      }
      std::size_t end = fitting > 0 ? ends[fitting - 1] : 0;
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
  int most_;  // characters a line can hold at the most
  std::size_t mostLines_;
  std::vector<std::string> lines_;
  std::string line_;
  bool open_ = false;
  bool wordsCut_ = false;
};

// The lines that fit the box's height at a size: at least one.
int mostLines(const TextRules& rules, TextMeasure& measure, int pixels) {
  int height = measure.lineHeight(pixels), skip = std::max(1, measure.lineSkip(pixels));
  return rules.height < height ? 1 : 1 + (rules.height - height) / skip;
}

TextLayout layoutAt(const std::string& text, const TextRules& rules, TextMeasure& measure, int pixels) {
  TextLayout layout;
  layout.pixels = pixels;
  if (rules.wrap) {
    LineSetter setter(measure, pixels, rules.width, static_cast<std::size_t>(mostLines(rules, measure, pixels)));
    std::string_view joiner = rules.separator.empty() ? kBlank : std::string_view(rules.separator);
    for (const std::string& paragraph : splitAt(text, "\n")) {
      if (setter.full()) break;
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

// The text as far as the box could show it at the smallest size it is drawn at, with the ellipsis where it
// was cut; the text itself when it is short enough.
std::string cutToTheBox(const std::string& text, const TextRules& rules, TextMeasure& measure) {
  int pixels = rules.bestFit ? rules.smallest : rules.largest;
  int most = mostLines(rules, measure, pixels) * mostCharactersOnALine(pixels, rules.width);
  if (!longerThan(text, most)) return text;
  std::size_t end = 0;
  for (int counted = 0; counted < most; ++counted) end += characterLength(text, end);
  return text.substr(0, end) + std::string(kEllipsis);
}

// Ends the line with the ellipsis, taking letters (and the blank or hyphen before it) off until it fits.
void endWithEllipsis(std::string& line, const TextRules& rules, TextMeasure& measure, int pixels) {
  auto trimmed = [](std::string& s) {
    while (!s.empty() && (s.back() == ' ' || s.ends_with(kCutMark) || s.ends_with(kEllipsis)))
      s.erase(s.size() - (s.ends_with(kEllipsis) ? kEllipsis.size() : 1));
  };
  trimmed(line);
  while (!line.empty() && measure.width(line + std::string(kEllipsis), pixels) > rules.width) {
    std::size_t last = line.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(line[last]) & 0xC0) == 0x80) --last;
    line.erase(last);
    trimmed(line);
  }
  line += kEllipsis;
}

// A text the box cannot show whole loses the lines below its height, and its last line shown (and any line
// still too wide) ends with the ellipsis.
void cutToTheHeight(TextLayout& layout, const TextRules& rules, TextMeasure& measure, bool textCut) {
  auto most = static_cast<std::size_t>(mostLines(rules, measure, layout.pixels));
  if (layout.lines.size() > most) {
    layout.lines.resize(most);
    textCut = true;
  }
  if (!textCut) return;
  layout.cut = true;
  endWithEllipsis(layout.lines.back(), rules, measure, layout.pixels);
  for (std::string& line : layout.lines)
    if (measure.width(line, layout.pixels) > rules.width) endWithEllipsis(line, rules, measure, layout.pixels);
  layout.width = 0;
  for (const std::string& line : layout.lines)
    layout.width = std::max(layout.width, measure.width(line, layout.pixels));
  int count = static_cast<int>(layout.lines.size());
  layout.height = (count - 1) * measure.lineSkip(layout.pixels) + measure.lineHeight(layout.pixels);
}

// A text cut to the box already fits whole at no size: best fit takes its smallest at once.
TextLayout fittedLayout(const std::string& text, const TextRules& rules, TextMeasure& measure, bool textCut) {
  if (rules.bestFit && textCut) return layoutAt(text, rules, measure, rules.smallest);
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

}  // namespace

TextLayout layoutText(const std::string& text, const TextRules& rules, TextMeasure& measure) {
  std::string shown = cutToTheBox(text, rules, measure);
  bool textCut = shown.size() != text.size();
  TextLayout layout = fittedLayout(shown, rules, measure, textCut);
  cutToTheHeight(layout, rules, measure, textCut);
  return layout;
}

}  // namespace engine
