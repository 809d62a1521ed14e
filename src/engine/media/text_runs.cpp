#include "engine/media/text_runs.h"

#include "engine/core/utf8.h"

#include <algorithm>
#include <optional>

namespace engine {
namespace {

enum class Direction { LeftToRight, RightToLeft, Neutral };

bool within(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// The bytes of the UTF-8 sequence that this byte starts; 1 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
}

bool rightToLeft(char32_t c) {
  return within(c, 0x0590, 0x08FF) || within(c, 0xFB1D, 0xFDFF) || within(c, 0xFE70, 0xFEFF) ||
         within(c, 0x10800, 0x10FFF) || within(c, 0x1E800, 0x1EFFF);
}

// What rides on the character before it: accents, joiners and the variation, skin and tag marks of emoji.
bool attached(char32_t c) {
  return within(c, 0x0300, 0x036F) || within(c, 0x0591, 0x05C7) || within(c, 0x064B, 0x065F) || c == 0x0670 ||
         within(c, 0x200C, 0x200D) || within(c, 0xFE00, 0xFE0F) || c == 0x20E3 || within(c, 0x1F3FB, 0x1F3FF) ||
         within(c, 0xE0020, 0xE007F);
}

// Blanks, punctuation and symbols (emoji among them) have no direction of their own; digits and letters of
// the left-to-right scripts do.
Direction directionOf(char32_t c) {
  if (rightToLeft(c)) return Direction::RightToLeft;
  bool asciiLetterOrDigit = within(c, '0', '9') || within(c, 'A', 'Z') || within(c, 'a', 'z');
  bool neutral = (c < 0x80 && !asciiLetterOrDigit) || within(c, 0x00A0, 0x00BF) || c == 0x00D7 || c == 0x00F7 ||
                 within(c, 0x2000, 0x2BFF) || within(c, 0x3000, 0x303F) || within(c, 0x1F000, 0x1FAFF);
  return neutral ? Direction::Neutral : Direction::LeftToRight;
}

const char* scriptOf(char32_t c) {
  if (within(c, 0x0590, 0x05FF) || within(c, 0xFB1D, 0xFB4F)) return "Hebr";
  if (rightToLeft(c)) return "Arab";
  if (within(c, 0x0400, 0x052F)) return "Cyrl";
  if (within(c, 0x0370, 0x03FF)) return "Grek";
  if (directionOf(c) == Direction::Neutral) return "Zyyy";
  return "Latn";
}

struct Letter {
  char32_t character;
  std::size_t font;
  int level;  // 0 left to right in a left-to-right line, 1 right to left, 2 left to right in a right-to-left line
};

// Each character's direction once blanks and punctuation have taken theirs from their neighbours.
std::vector<Direction> resolvedDirections(const std::u32string& line, Direction& lineDirection) {
  std::vector<Direction> directions;
  directions.reserve(line.size());
  for (char32_t c : line) directions.push_back(directionOf(c));
  auto strong = std::find_if(directions.begin(), directions.end(), [](Direction d) { return d != Direction::Neutral; });
  lineDirection = strong == directions.end() ? Direction::LeftToRight : *strong;
  std::vector<Direction> next(directions.size(), lineDirection);
  for (std::size_t i = directions.size(); i-- > 0;)
    next[i] = directions[i] != Direction::Neutral ? directions[i]
              : i + 1 < directions.size()         ? next[i + 1]
                                                  : lineDirection;
  Direction before = lineDirection;
  for (std::size_t i = 0; i < directions.size(); ++i) {
    if (directions[i] != Direction::Neutral) {
      before = directions[i];
      continue;
    }
    Direction after = i + 1 < directions.size() ? next[i + 1] : lineDirection;
    directions[i] = before == after ? before : lineDirection;
  }
  return directions;
}

std::vector<Letter> letters(const std::u32string& line, std::size_t fontCount, const FontHas& fontHas) {
  Direction lineDirection = Direction::LeftToRight;
  std::vector<Direction> directions = resolvedDirections(line, lineDirection);
  std::vector<Letter> out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    char32_t c = line[i];
    std::optional<std::size_t> font;
    // A mark is shaped with what it rides on, in that font, whether or not the font lists it.
    if (!out.empty() && (attached(c) || (directionOf(c) == Direction::Neutral && fontHas(out.back().font, c))))
      font = out.back().font;
    for (std::size_t f = 0; !font && f < fontCount; ++f)
      if (fontHas(f, c)) font = f;
    bool rtl = directions[i] == Direction::RightToLeft;
    int level = lineDirection == Direction::RightToLeft ? (rtl ? 1 : 2) : (rtl ? 1 : 0);
    if (attached(c) && !out.empty()) level = out.back().level;
    out.push_back({c, font.value_or(0), level});
  }
  return out;
}

}  // namespace

std::size_t characterLength(std::string_view text, std::size_t at) {
  return std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = sequenceLength(lead);
    if (length == 1 || i + length > text.size()) {
      out += static_cast<char32_t>(lead);
      ++i;
      continue;
    }
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += c;
    i += length;
  }
  return out;
}

std::vector<TextRun> textRuns(std::string_view line, std::size_t fontCount, const FontHas& fontHas) {
  std::vector<Letter> all = letters(decodeUtf8(line), fontCount, fontHas);
  struct Piece {
    TextRun run;
    int level;
  };
  std::vector<Piece> pieces;
  for (const Letter& letter : all) {
    if (pieces.empty() || pieces.back().level != letter.level || pieces.back().run.font != letter.font) {
      pieces.push_back({TextRun{"", letter.font, letter.level % 2 == 1, "Zyyy"}, letter.level});
    }
    TextRun& run = pieces.back().run;
    appendUtf8(run.text, letter.character);
    if (std::string_view(run.script) == "Zyyy") run.script = scriptOf(letter.character);
  }
  // From the highest level down to the lowest odd one, every stretch of pieces at that level or above is
  // turned over, so that a right-to-left line reads from the right and the words inside it that run left
  // to right keep their order.
  int highest = 0;
  for (const Piece& p : pieces) highest = std::max(highest, p.level);
  for (int level = highest; level >= 1; --level) {
    for (auto from = pieces.begin(); from != pieces.end();) {
      if (from->level < level) {
        ++from;
        continue;
      }
      auto to = std::find_if(from, pieces.end(), [&](const Piece& p) { return p.level < level; });
      std::reverse(from, to);
      from = to;
    }
  }
  std::vector<TextRun> runs;
  runs.reserve(pieces.size());
  for (Piece& p : pieces) runs.push_back(std::move(p.run));
  return runs;
}

}  // namespace engine
