/*
 * Walks JSON text once with a cursor, at_, that the methods share and move past whatever they have
 * taken. Callers use peek to pass blanks and see what comes next, then call the method that fits;
 * string, literal and number start exactly at at_ and pass no blanks themselves. Objects and lists
 * hand each value to a callback, and skip runs on the same two walks to check a value without
 * keeping it. Errors leave by exception, so a reader that has thrown stays in the middle of the
 * text with its depth not unwound.
 */
#include "engine/core/json_text_reader.h"

#include "engine/core/utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace engine {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Judges by the first byte alone: a word that begins with t passes here, and literal then refuses
// it unless it is true.
bool startsAValue(char c) {
  return c == '{' || c == '[' || c == '"' || c == 't' || c == 'f' || c == 'n' || c == '-' || (c >= '0' && c <= '9');
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The bytes a string holds as they are: anything but a quote, a backslash, a control character and the
// bytes of UTF-8 sequences.
constexpr std::array<bool, 256> kPlainInAString = [] {
  std::array<bool, 256> plain{};
  // Bytes from 0x80 up stay false, so string stops at them and has the whole sequence checked.
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// The length of the well-formed UTF-8 sequence of more than one byte at `p` (RFC 3629: no overlong forms, no
// surrogates, nothing beyond U+10FFFF), or 0.
std::size_t utf8SequenceLength(const unsigned char* p, std::size_t left) {
  // The length test comes first, so a sequence cut off by the end of the text counts as ill-formed
  // and is not read beyond it.
  const auto follows = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return i < left && p[i] >= low && p[i] <= high;
  };
  const unsigned char lead = p[0];
  if (lead >= 0xC2 && lead <= 0xDF) return follows(1) ? 2 : 0;
  // After E0, ED, F0 and F4 the second byte has a narrower range: E0 9F BF would be U+07FF in
  // three bytes instead of two, and ED A0 80 would be the surrogate U+D800.
  if (lead == 0xE0) return follows(1, 0xA0) && follows(2) ? 3 : 0;
  if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) return follows(1) && follows(2) ? 3 : 0;
  if (lead == 0xED) return follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
  if (lead == 0xF0) return follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
  if (lead >= 0xF1 && lead <= 0xF3) return follows(1) && follows(2) && follows(3) ? 4 : 0;
  if (lead == 0xF4) return follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
  return 0;
}

}  // namespace

JsonTextReader::JsonTextReader(std::string_view text) : text_(text) {
  // As the tree parser does, a byte order mark before the document is passed over.
  if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
}

char JsonTextReader::peek() {
  while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
  return at_ < text_.size() ? text_[at_] : '\0';
}

void JsonTextReader::expect(char c) {
  if (peek() != c) syntaxError(std::string("expected ") + c);
  ++at_;
}

void JsonTextReader::enter() {
  // With 64 levels open the next one throws, which also bounds the recursion of skip.
  if (depth_ >= kMaxJsonDepth) throw JsonSyntaxError("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  ++depth_;
}

void JsonTextReader::syntaxError(const std::string& what) const {
  throw JsonSyntaxError("parse error at byte " + std::to_string(at_) + ": " + what);
}

bool JsonTextReader::atObject() { return peek() == '{'; }

void JsonTextReader::finish() {
  // A zero byte in the text makes peek return the same as the end does; the size test tells them
  // apart.
  if (peek() != '\0' || at_ < text_.size()) syntaxError("text after the value");
}

void JsonTextReader::startOfValue() {
  // Once this returns, text_[at_] is a byte within the text, which skip relies on.
  if (!startsAValue(peek())) syntaxError(at_ < text_.size() ? "expected a value" : "the text ends before a value");
}

void JsonTextReader::skip() {
  startOfValue();
  switch (text_[at_]) {
    case '{':
      // The empty path reaches no message: object and list name it only when the value opens with
      // the wrong byte, and the switch has settled that.
      object(Path{}, [this](std::string_view) { skip(); });
      break;
    case '[':
      list(Path{}, [this](std::size_t, const Path&) { skip(); });
      break;
    case '"':
      string();
      break;
    case 't':
      literal("true");
      break;
    case 'f':
      literal("false");
      break;
    case 'n':
      literal("null");
      break;
    default:
      number();
  }
}

void JsonTextReader::literal(std::string_view word) {
  // substr is cut at the end of the text, so "tru" simply compares unequal. In "truex" the word
  // passes, and the x is refused by whoever next looks for a comma, a bracket or the end.
  if (text_.substr(at_, word.size()) != word) syntaxError("invalid literal");
  at_ += word.size();
}

std::string_view JsonTextReader::string() {
  ++at_;  // the opening quote
  const std::size_t start = at_;
  bool escaped = false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
  while (true) {
    // Most of a catalogue is plain ASCII between quotes: that part is only stepped over.
    const std::size_t plainFrom = at_;
    while (at_ < text_.size() && kPlainInAString[bytes[at_]]) ++at_;
    // After the first escape the result is built in scratch_, so plain runs must be copied as well
    // or they would be lost.
    if (escaped) scratch_.append(text_.substr(plainFrom, at_ - plainFrom));
    if (at_ >= text_.size()) syntaxError("the text ends inside a string");
    const unsigned char c = bytes[at_];
    if (c == '"') {
      ++at_;
      // For "ab" at byte 0, start is 1 and at_ is now 4, so the view holds 4 - 1 - 1 = 2 bytes.
      return escaped ? std::string_view(scratch_) : text_.substr(start, at_ - 1 - start);
    }
    if (c < 0x20) syntaxError("a control character in a string must be escaped");
    if (c >= 0x80) {
      const std::size_t length = utf8SequenceLength(bytes + at_, text_.size() - at_);
      if (length == 0) syntaxError("ill-formed UTF-8 in a string");
      if (escaped) scratch_.append(text_.substr(at_, length));
      at_ += length;
      continue;
    }
    // A backslash: from here on the string is decoded.
    if (!escaped) scratch_.assign(text_.substr(start, at_ - start));
    // The assignment above also replaced what an earlier string had left in scratch_.
    escaped = true;
    escape();
  }
}

void JsonTextReader::escape() {
  ++at_;  // the backslash
  if (at_ >= text_.size()) syntaxError("the text ends inside a string");
  const char c = text_[at_++];
  switch (c) {
    case '"':
    case '\\':
    case '/':
      scratch_ += c;
      return;
    case 'b':
      scratch_ += '\b';
      return;
    case 'f':
      scratch_ += '\f';
      return;
    case 'n':
      scratch_ += '\n';
      return;
    case 'r':
      scratch_ += '\r';
      return;
    case 't':
      scratch_ += '\t';
      return;
    case 'u':
      break;
    default:
      syntaxError("an unknown escape in a string");
  }
  std::uint32_t code = hexQuad();
  if (code >= 0xDC00 && code <= 0xDFFF) syntaxError("a low surrogate without a high one before it");
  if (code >= 0xD800 && code <= 0xDBFF) {
    if (text_.substr(at_, 2) != "\\u") syntaxError("a high surrogate without a low one after it");
    at_ += 2;
    const std::uint32_t low = hexQuad();
    if (low < 0xDC00 || low > 0xDFFF) syntaxError("a high surrogate without a low one after it");
    // Each surrogate carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  appendUtf8(scratch_, static_cast<char32_t>(code));
}

std::uint32_t JsonTextReader::hexQuad() {
  std::uint32_t code = 0;
  // from_chars stops at the first byte that is no hexadecimal digit, so 12G4 stops after two and
  // is refused. The length test must come first to keep the range inside the text.
  if (at_ + 4 > text_.size() ||
      std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16).ptr != text_.data() + at_ + 4)
    syntaxError("\\u must be followed by four hexadecimal digits");
  at_ += 4;
  return code;
}

JsonTextReader::Number JsonTextReader::number() {
  const std::size_t start = at_;
  // Takes at least one digit, which refuses "-", "1." and "1e".
  const auto digits = [&] {
    const std::size_t first = at_;
    while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    if (at_ == first) syntaxError("a number without digits");
  };
  if (text_[at_] == '-') ++at_;
  // A leading zero stands alone: 012 ends as the number 0, and the 1 is left for the caller to
  // refuse.
  if (at_ < text_.size() && text_[at_] == '0')
    ++at_;
  else
    digits();
  bool whole = true;
  if (at_ < text_.size() && text_[at_] == '.') {
    ++at_;
    digits();
    whole = false;
  }
  if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
    ++at_;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
    digits();
    whole = false;
  }
  const std::string_view token = text_.substr(start, at_ - start);
  // The tree parser reads a number beyond 64-bit integers as a real, and refuses one beyond a double's
  // range wherever it stands; a whole number of up to 18 digits is within both.
  if ((!whole || token.size() > 18) && !std::isfinite(realOf(token))) syntaxError("number overflow");
  return {token, whole};
}

// strtod needs a terminating zero, which a view lacks, hence the copy. A token such as 1e999 comes
// back infinite, which number turns into an error.
double JsonTextReader::realOf(std::string_view token) const {
  return std::strtod(std::string(token).c_str(), nullptr);  // as the tree parser reads it
}

int JsonTextReader::intOf(const Number& token, const Path& path) const {
  if (token.whole) {
    std::int64_t number = 0;
    const char* end = token.text.data() + token.text.size();
    auto [stop, error] = std::from_chars(token.text.data(), end, number);
    // A number too large for 64 bits sets error and one too large for 32 fails in_range; both end
    // at the failure below.
    if (error == std::errc() && stop == end && std::in_range<int>(number)) return static_cast<int>(number);
  } else {
    const double number = realOf(token.text);
    // 1e2 and 100.0 are accepted as 100, while 1.5 is not. The range is tested before the cast,
    // which is undefined for a value that does not fit.
    if (number == std::trunc(number) && number >= std::numeric_limits<int>::min() &&
        number <= std::numeric_limits<int>::max())
      return static_cast<int>(number);
  }
  json_record_detail::fail(path, "expected a 32-bit integer, got " + std::string(token.text));
}

// finish is needed after skip, which takes just one value: "1 2" would otherwise pass.
bool isJsonText(std::string_view text) {
  try {
    JsonTextReader reader(text);
    reader.skip();
    reader.finish();
    return true;
  } catch (const JsonRecordError&) {
    return false;
  }
}

}  // namespace engine
