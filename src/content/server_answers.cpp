#include "content/server_answers.h"

#include <cctype>
#include <charconv>

namespace content {
namespace {

constexpr std::string_view kVersionKey = "currentVersion";

// Versions count up from 0; a negative one would pass for "no version known" (-1) and its stored list.
std::optional<ContentVersionAnswer> countedFromZero(int version, std::string& why) {
  if (version < 0) {
    why = "\"currentVersion\" is negative: " + std::to_string(version);
    return std::nullopt;
  }
  return ContentVersionAnswer{version};
}

std::optional<ContentVersionAnswer> versionFromJson(std::string_view text, std::string& why) {
  try {
    const nlohmann::json document = engine::parseJsonDocument(text);
    if (!document.is_object() || !document.contains(kVersionKey)) {
      why = "no \"currentVersion\"";
      return std::nullopt;
    }
    return countedFromZero(engine::readRecord<ContentVersionAnswer>(document).currentVersion, why);
  } catch (const engine::JsonRecordError& failure) {
    why = failure.what();
    return std::nullopt;
  }
}

// The form earlier versions read. Without the key there is no version: the number is never read from
// some other place.
std::optional<ContentVersionAnswer> versionFromServerText(std::string_view text, std::string& why) {
  const std::size_t at = text.find(kVersionKey);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t begin = at + kVersionKey.size() + 2;  // the closing quote and the colon
  if (begin > text.size()) return std::nullopt;
  const std::string_view rest = text.substr(begin);
  const std::size_t brace = rest.find('}');
  if (brace == std::string_view::npos) return std::nullopt;
  const std::optional<int> version = decimalNumber(rest.substr(0, brace));
  if (!version) return std::nullopt;
  return countedFromZero(*version, why);
}

}  // namespace

std::optional<int> decimalNumber(std::string_view text) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // from_chars takes a minus but no plus; dropping the plus first must not let a second sign through.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  int number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

std::optional<ContentVersionAnswer> readContentVersionAnswer(std::string_view text, std::string* why) {
  std::string reason;
  if (auto version = versionFromJson(text, reason)) return version;
  // The JSON's reason says what the answer lacked, unless the old form finds a number and refuses it.
  if (auto version = versionFromServerText(text, reason)) return version;
  if (why) *why = reason;
  return std::nullopt;
}

std::optional<std::string> languageListInEarlierForm(std::string_view text) {
  constexpr std::string_view key = "content";
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  return "{\"languages" + std::string(text.substr(at + key.size()));
}

}  // namespace content
