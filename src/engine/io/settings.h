// Stored settings: integer and text values by key, kept in one file that is replaced on every write, so a
// value set is a value kept even if the game is killed once the write has landed.
//
// Values change in memory at once; the file is made and replaced on the background writer's thread (Files), so
// neither a large file nor a slow disk holds up a frame (in a browser, IndexedDB's copy follows the write in the same
// way). Writes land in order, each atomically: a kill leaves the old file or the new one. Whoever must know a write has
// landed waits for it or asks: a scene change does (the runtime: a simulated clock waits, a window opens the next
// screen once the write has landed), the end of the game does (this class's destructor), and so does reading the
// file again in this process.
//
// The file holds one setting a line: type ("i" or "s"), key, value and a CRC-32 of the three, separated by
// tabs, with backslashes and control characters escaped. A line that is cut, garbled or junk fails its
// checksum and is skipped with one log line; every other line still reads.
//
// Reading costs time linear in the file (a file this class wrote is in key order already) and little memory
// beyond the file's text: the lines read are kept as read, and this run's changes are kept beside them, so a
// write hands the writer the file as read and the changes, and the writer makes the new file.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Settings {
 public:
  // Reads the file if there is one, once this process's writes to it have landed. Its folder must exist
  // (it is the persistent data folder).
  explicit Settings(std::filesystem::path file);
  // Waits for the writes made so far.
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // A key stored as text reads as the fallback here, and an integer key reads as the fallback in getString.
  int getInt(const std::string& key, int fallback) const;
  std::string getString(const std::string& key, const std::string& fallback) const;
  bool hasKey(const std::string& key) const;
  // Every stored key that starts with `prefix`: for the callers that clear a family of keys, whatever it
  // holds.
  std::vector<std::string> keysStartingWith(const std::string& prefix) const;
  // The stored integer, or nothing when the key is absent or holds text; every int reads as itself.
  std::optional<int> findInt(const std::string& key) const;

  // Each of these writes a "setting" trace event (value null for a delete; deleting a key that is not
  // there changes nothing) and hands the whole file to the writer, which writes a "settingsWrite" event.
  void setInt(const std::string& key, int value);
  void setString(const std::string& key, const std::string& value);
  void deleteKey(const std::string& key);

  // Changes made while a batch lives are one write when the (outermost) batch ends: a kill keeps all of
  // them or none.
  class Batch {
   public:
    explicit Batch(Settings& settings);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Settings& settings_;
  };

  // Returns once every write made so far has landed (a browser cannot wait: see writesLanded).
  void waitForWrites() const;
  // Whether every write made so far has landed (in a browser: IndexedDB holds them), without waiting.
  bool writesLanded() const;

 private:
  using Value = std::variant<int, std::string>;
  struct Stored;

  std::optional<Value> find(const std::string& key) const;
  void set(const std::string& key, std::optional<Value> value);
  void changed();
  void save() const;

  std::filesystem::path file_;
  std::shared_ptr<const Stored> stored_;  // the file as read at the start; shared with the writer, never changed
  // This run's changes over it by key as the file spells it (escaped): a value, or nothing for a deleted key.
  std::map<std::string, std::optional<Value>> changes_;
  std::size_t keyCount_ = 0;
  int openBatches_ = 0;
  bool changedInBatch_ = false;
};

}  // namespace engine
