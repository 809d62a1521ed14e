#include "engine/io/settings.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/io/files.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include <zlib.h>

namespace engine {
namespace {

// A line's checksum: zlib's CRC-32 of its first three fields, in eight lower-case hex digits.
std::string checksumOf(std::string_view body) {
  // zlib takes at most 4 GB at a time; a settings line is far from that.
  const uLong crc = ::crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  char text[9];
  std::snprintf(text, sizeof text, "%08lx", crc);
  return text;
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

std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      i += 1;
    } else if (i + 3 < text.size() && text[i + 1] == 'x') {
      unsigned code = 0;
      const char* first = text.data() + i + 2;
      const auto [end, error] = std::from_chars(first, first + 2, code, 16);
      if (error != std::errc() || end != first + 2) return std::nullopt;
      out += static_cast<char>(code);
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::optional<int> parseInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string formatLine(const std::string& key, const std::variant<int, std::string>& value) {
  const std::string body = std::holds_alternative<int>(value)
                               ? "i\t" + escape(key) + "\t" + std::to_string(std::get<int>(value))
                               : "s\t" + escape(key) + "\t" + escape(std::get<std::string>(value));
  return body + "\t" + checksumOf(body) + "\n";
}

struct Entry {
  std::string key;
  std::variant<int, std::string> value;
};

std::optional<Entry> parseLine(std::string_view line) {
  const std::vector<std::string_view> fields = split(line, '\t');
  if (fields.size() != 4) return std::nullopt;
  const std::string_view body = line.substr(0, line.size() - fields[3].size() - 1);
  if (fields[3] != checksumOf(body)) return std::nullopt;
  const std::optional<std::string> key = unescape(fields[1]);
  if (!key) return std::nullopt;
  if (fields[0] == "i") {
    if (const std::optional<int> number = parseInt(fields[2])) return Entry{*key, *number};
  } else if (fields[0] == "s") {
    if (std::optional<std::string> text = unescape(fields[2])) return Entry{*key, std::move(*text)};
  }
  return std::nullopt;
}

}  // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
  Files::waitForWrites(file_);
  load();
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

void Settings::load() {
  if (!Files::exists(file_)) return;
  const std::optional<std::string> text = Files::readAllBytes(file_);
  if (!text) {
    log().warn("could not read the settings file " + file_.string() + "; starting from defaults");
    return;
  }
  const std::vector<std::string_view> lines = split(*text, '\n');
  // A file of junk would otherwise flood the log with a line for each of its lines.
  constexpr std::size_t kLinesNamed = 20;
  std::size_t unreadable = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    if (std::optional<Entry> entry = parseLine(lines[i])) {
      values_[entry->key] = std::move(entry->value);
    } else if (++unreadable <= kLinesNamed) {
      log().warn("settings file " + file_.string() + " line " + std::to_string(i + 1) + " is unreadable; skipped");
    }
  }
  if (unreadable > kLinesNamed)
    log().warn("settings file " + file_.string() + ": " + std::to_string(unreadable - kLinesNamed) +
               " more unreadable lines skipped");
}

void Settings::save() const {
  std::string text;
  for (const auto& [key, value] : values_) text += formatLine(key, value);
  Files::writeAllBytesLater(file_, std::move(text));
  trace().event("settingsWrite", {{"keys", values_.size()}});
}

int Settings::getInt(const std::string& key, int fallback) const {
  const auto found = values_.find(key);
  if (found == values_.end() || !std::holds_alternative<int>(found->second)) return fallback;
  return std::get<int>(found->second);
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
  const auto found = values_.find(key);
  if (found == values_.end() || !std::holds_alternative<std::string>(found->second)) return fallback;
  return std::get<std::string>(found->second);
}

bool Settings::hasKey(const std::string& key) const { return values_.count(key) > 0; }

std::vector<std::string> Settings::keys() const {
  std::vector<std::string> stored;
  stored.reserve(values_.size());
  for (const auto& entry : values_) stored.push_back(entry.first);
  return stored;
}

void Settings::setInt(const std::string& key, int value) {
  values_[key] = value;
  trace().event("setting", {{"key", key}, {"value", value}});
  changed();
}

void Settings::setString(const std::string& key, const std::string& value) {
  values_[key] = value;
  trace().event("setting", {{"key", key}, {"value", value}});
  changed();
}

void Settings::deleteKey(const std::string& key) {
  if (values_.erase(key) == 0) return;
  trace().event("setting", {{"key", key}, {"value", nullptr}});
  changed();
}

}  // namespace engine
