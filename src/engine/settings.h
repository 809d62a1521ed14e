// Stored settings: integer and text values by key, kept in one file that is replaced on every write, so a
// value set is a value kept even if the game is killed right after.
//
// The file holds one setting a line: type ("i" or "s"), key, value and a CRC-32 of the three, separated by
// tabs, with backslashes and control characters escaped. A line that is cut, garbled or junk fails its
// checksum and is skipped with one log line; every other line still reads.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

class Settings {
 public:
  // Reads the file if there is one. Its folder must exist (it is the persistent data folder).
  explicit Settings(std::filesystem::path file);

  // A key stored as text reads as the fallback here, and an integer key reads as the fallback in getString.
  int getInt(const std::string& key, int fallback) const;
  std::string getString(const std::string& key, const std::string& fallback) const;
  bool hasKey(const std::string& key) const;

  // Each of these rewrites the file at once and writes a "setting" trace event (value null for a delete;
  // deleting a key that is not there changes nothing).
  void setInt(const std::string& key, int value);
  void setString(const std::string& key, const std::string& value);
  void deleteKey(const std::string& key);

 private:
  using Value = std::variant<int, std::string>;

  void load();
  void save() const;

  std::filesystem::path file_;
  std::map<std::string, Value> values_;
};

}  // namespace engine
