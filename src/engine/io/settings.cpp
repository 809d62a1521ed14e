#include "engine/io/settings.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/io/files.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include <zlib.h>

namespace engine {
namespace {

// A line's checksum: zlib's CRC-32 of its first three fields, in eight lower-case hex digits.
uLong crcOf(std::string_view body) {
  // zlib takes at most 4 GB at a time; a settings line is far from that.
  return ::crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
}

std::string checksumOf(std::string_view body) {
  char text[9];
  std::snprintf(text, sizeof text, "%08lx", crcOf(body));
  return text;
}

// Compares without making the text of the checksum: a large file has a million of them.
bool checksumMatches(std::string_view body, std::string_view written) {
  constexpr std::size_t kDigits = 8;
  if (written.size() != kDigits ||
      std::any_of(written.begin(), written.end(), [](char c) { return c >= 'A' && c <= 'F'; }))
    return false;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(written.data(), written.data() + kDigits, value, 16);
  return error == std::errc() && end == written.data() + kDigits && value == crcOf(body);
}

// Tabs and newlines separate fields and lines, so no raw control character may stand in a field.
std::string escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

// Whether the field is escaped as escape() writes; its text goes to `out` unless that is null, so that a
// whole file can be checked without making a string of each field.
bool unescapeInto(std::string_view text, std::string* out) {
  if (text.find('\\') == std::string_view::npos) {
    if (out) out->append(text);
    return true;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      if (i + 1 < text.size() && text[i + 1] == '\\') {
        i += 1;
      } else if (i + 3 < text.size() && text[i + 1] == 'x') {
        unsigned code = 0;
        const char* first = text.data() + i + 2;
        const auto [end, error] = std::from_chars(first, first + 2, code, 16);
        if (error != std::errc() || end != first + 2) return false;
        c = static_cast<char>(code);
        i += 3;
      } else {
        return false;
      }
    }
    if (out) *out += c;
  }
  return true;
}

std::optional<int> parseInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A line's four fields, or nothing when it is not a line as formatLine writes them.
struct Fields {
  std::string_view type, key, value;
};

std::optional<Fields> fieldsOf(std::string_view line) {
  const std::size_t first = line.find('\t');
  const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
  const std::size_t third = second == std::string_view::npos ? second : line.find('\t', second + 1);
  if (third == std::string_view::npos || line.find('\t', third + 1) != std::string_view::npos) return std::nullopt;
  if (!checksumMatches(line.substr(0, third), line.substr(third + 1))) return std::nullopt;
  return Fields{line.substr(0, first), line.substr(first + 1, second - first - 1),
                line.substr(second + 1, third - second - 1)};
}

bool readable(const Fields& fields) {
  if (!unescapeInto(fields.key, nullptr)) return false;
  if (fields.type == "i") return parseInt(fields.value).has_value();
  return fields.type == "s" && unescapeInto(fields.value, nullptr);
}

// A line as the file holds it, for a key as the file spells it (escaped).
std::string formatLine(std::string_view spelledKey, const std::variant<int, std::string>& value) {
  std::string body = std::holds_alternative<int>(value) ? "i\t" : "s\t";
  body += spelledKey;
  body += '\t';
  body +=
      std::holds_alternative<int>(value) ? std::to_string(std::get<int>(value)) : escape(std::get<std::string>(value));
  return body + "\t" + checksumOf(body) + "\n";
}

}  // namespace

// The file's readable lines in the order of their keys as spelled, one a key (the last in the file wins).
struct Settings::Stored {
  struct Line {
    std::size_t start;
    std::uint32_t length;     // without its newline
    std::uint32_t keyLength;  // the key starts after the type and its tab
  };

  std::string text;
  std::vector<Line> lines;

  std::string_view line(const Line& l) const { return std::string_view(text).substr(l.start, l.length); }
  std::string_view key(const Line& l) const { return std::string_view(text).substr(l.start + 2, l.keyLength); }

  const Line* find(std::string_view spelledKey) const {
    auto at = std::lower_bound(lines.begin(), lines.end(), spelledKey,
                               [this](const Line& l, std::string_view k) { return key(l) < k; });
    return at != lines.end() && key(*at) == spelledKey ? &*at : nullptr;
  }

  Value value(const Line& l) const {
    const Fields fields = *fieldsOf(line(l));
    if (fields.type == "i") return *parseInt(fields.value);
    std::string unescaped;
    unescapeInto(fields.value, &unescaped);
    return unescaped;
  }
};

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
  Files::waitForWrites(file_);
  auto stored = std::make_shared<Stored>();
  if (Files::exists(file_)) {
    if (std::optional<std::string> text = Files::readAllBytes(file_))
      stored->text = std::move(*text);
    else
      log().warn("could not read the settings file " + file_.string() + "; starting from defaults");
  }
  // A file of junk would otherwise flood the log with a line for each of its lines.
  constexpr std::size_t kLinesNamed = 20;
  std::size_t unreadable = 0;
  const std::string_view text = stored->text;
  // Lines are some tens of bytes long: one allocation in the common case instead of a score of them.
  constexpr std::size_t kTypicalLineBytes = 32;
  stored->lines.reserve(text.size() / kTypicalLineBytes);
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    ++number;
    const std::optional<Fields> fields = line.empty() ? std::nullopt : fieldsOf(line);
    if (fields && readable(*fields) && line.size() <= UINT32_MAX) {
      stored->lines.push_back(
          {start, static_cast<std::uint32_t>(line.size()), static_cast<std::uint32_t>(fields->key.size())});
    } else if (!line.empty() && ++unreadable <= kLinesNamed) {
      log().warn("settings file " + file_.string() + " line " + std::to_string(number) + " is unreadable; skipped");
    }
    start = end + 1;
  }
  if (unreadable > kLinesNamed)
    log().warn("settings file " + file_.string() + ": " + std::to_string(unreadable - kLinesNamed) +
               " more unreadable lines skipped");
  auto byKey = [&](const Stored::Line& a, const Stored::Line& b) { return stored->key(a) < stored->key(b); };
  // A file this class wrote is in order already; one written otherwise costs a sort once.
  if (!std::is_sorted(stored->lines.begin(), stored->lines.end(), byKey))
    std::stable_sort(stored->lines.begin(), stored->lines.end(), byKey);
  // Of equal keys the last line read wins, as if the lines were read one after another.
  auto sameKey = [&](const Stored::Line& a, const Stored::Line& b) { return stored->key(a) == stored->key(b); };
  if (std::adjacent_find(stored->lines.begin(), stored->lines.end(), sameKey) != stored->lines.end()) {
    std::reverse(stored->lines.begin(), stored->lines.end());
    stored->lines.erase(std::unique(stored->lines.begin(), stored->lines.end(), sameKey), stored->lines.end());
    std::reverse(stored->lines.begin(), stored->lines.end());
  }
  keyCount_ = stored->lines.size();
  stored_ = std::move(stored);
}

Settings::~Settings() { waitForWrites(); }

void Settings::waitForWrites() const { Files::waitForWrites(file_); }

bool Settings::writesLanded() const { return Files::writesLanded(file_); }

Settings::Batch::Batch(Settings& settings) : settings_(settings) { ++settings_.openBatches_; }

Settings::Batch::~Batch() {
  if (--settings_.openBatches_ > 0 || !settings_.changedInBatch_) return;
  settings_.changedInBatch_ = false;
  settings_.save();
}

void Settings::changed() {
  if (openBatches_ > 0)
    changedInBatch_ = true;
  else
    save();
}

void Settings::save() const {
  // The writer makes the file from the lines read and a copy of this run's changes, both as they are now.
  std::shared_ptr<const Stored> stored = stored_;
  Files::writeAllBytesLater(file_, [stored, changes = changes_] {
    std::string text;
    text.reserve(stored->text.size());
    auto change = changes.begin();
    auto writeChange = [&] {
      if (change->second) text += formatLine(change->first, *change->second);
      ++change;
    };
    for (const Stored::Line& line : stored->lines) {
      const std::string_view key = stored->key(line);
      while (change != changes.end() && change->first < key) writeChange();
      if (change != changes.end() && change->first == key) {
        writeChange();
        continue;
      }
      text += stored->line(line);
      text += '\n';
    }
    while (change != changes.end()) writeChange();
    return text;
  });
  trace().event("settingsWrite", {{"keys", keyCount_}});
}

std::optional<Settings::Value> Settings::find(const std::string& key) const {
  const std::string spelled = escape(key);
  if (const auto changed = changes_.find(spelled); changed != changes_.end()) return changed->second;
  if (const Stored::Line* line = stored_->find(spelled)) return stored_->value(*line);
  return std::nullopt;
}

int Settings::getInt(const std::string& key, int fallback) const { return findInt(key).value_or(fallback); }

std::optional<int> Settings::findInt(const std::string& key) const {
  const std::optional<Value> value = find(key);
  if (!value || !std::holds_alternative<int>(*value)) return std::nullopt;
  return std::get<int>(*value);
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
  std::optional<Value> value = find(key);
  if (!value || !std::holds_alternative<std::string>(*value)) return fallback;
  return std::get<std::string>(std::move(*value));
}

bool Settings::hasKey(const std::string& key) const { return find(key).has_value(); }

std::vector<std::string> Settings::keysStartingWith(const std::string& prefix) const {
  // Escaping keeps prefixes: a key starts with the prefix exactly when its spelling starts with the
  // prefix's.
  const std::string spelled = escape(prefix);
  std::vector<std::string> found;
  auto add = [&](std::string_view spelledKey) {
    std::string key;
    unescapeInto(spelledKey, &key);
    if (hasKey(key)) found.push_back(std::move(key));
  };
  auto first = std::lower_bound(stored_->lines.begin(), stored_->lines.end(), spelled,
                                [this](const Stored::Line& l, const std::string& k) { return stored_->key(l) < k; });
  for (auto line = first; line != stored_->lines.end() && stored_->key(*line).starts_with(spelled); ++line)
    if (!changes_.count(std::string(stored_->key(*line)))) add(stored_->key(*line));
  for (auto change = changes_.lower_bound(spelled); change != changes_.end() && change->first.starts_with(spelled);
       ++change)
    add(change->first);
  return found;
}

void Settings::set(const std::string& key, std::optional<Value> value) {
  const bool had = hasKey(key);
  if (value && !had) ++keyCount_;
  if (!value && had) --keyCount_;
  changes_[escape(key)] = std::move(value);
}

void Settings::setInt(const std::string& key, int value) {
  set(key, value);
  trace().event("setting", {{"key", key}, {"value", value}});
  changed();
}

void Settings::setString(const std::string& key, const std::string& value) {
  set(key, value);
  trace().event("setting", {{"key", key}, {"value", value}});
  changed();
}

void Settings::deleteKey(const std::string& key) {
  if (!hasKey(key)) return;
  set(key, std::nullopt);
  trace().event("setting", {{"key", key}, {"value", nullptr}});
  changed();
}

}  // namespace engine
