// The persistent data folder and whole-file reads and writes in it. A write replaces its file atomically,
// so a crash or a full disk never leaves a half-written catalogue, media file or settings file behind.
// Writes can also be handed to a background thread, so that the disk never holds up a frame.
//
// In a browser the folder lives in memory and is kept in IndexedDB (engine/browser_storage.h): every write
// is in the folder at once and is copied to IndexedDB right after; it has landed once IndexedDB holds it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Another process holds the data folder; the message names the folder and that process.
struct DataFolderInUse : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Files {
 public:
  // Creates the folder when it is missing (a failure is logged; later writes then fail one by one) and
  // takes its lock, held until this Files goes: two processes writing one folder would each replace the
  // other's files. Throws DataFolderInUse when another process holds it. Then removes the temporary files
  // that writes cut short by a kill left in it and in the folders in it: with the lock held, none of them
  // belongs to a live process.
  explicit Files(std::filesystem::path persistentDataPath);
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  const std::filesystem::path& persistentDataPath() const { return persistentDataPath_; }

  // True for a regular file (or a link to one); a folder of that name does not count.
  static bool exists(const std::filesystem::path& path);

  // The whole file, or nothing when it cannot be read.
  static std::optional<std::string> readAllBytes(const std::filesystem::path& path);

  // Writes a temporary file beside the target, makes it durable and renames it over the target, so a
  // reader sees either the old file or the new one. On failure the old file is untouched, the temporary
  // is gone, one line is logged (for a full or read-only disk only when that begins) and the result is false.
  static bool writeAllBytes(const std::filesystem::path& path, std::string_view bytes);

  // Says that `folder` (made when missing) holds files the game can fetch again, a cache: a write into it goes
  // ahead only while the disk keeps `roomKept` bytes free beyond it, after which its oldest files go until it
  // holds at most `budget` bytes. When a write of anything else finds the disk full, the cache's oldest files
  // give way and that write is tried once more. Until this Files goes.
  void keepAsCache(const std::filesystem::path& folder, std::uintmax_t budget, std::uintmax_t roomKept);

  // Whether the last write of the game's own files (a cache's do not count) failed for a full or read-only
  // disk. Said once in the log when it begins; the parents are shown it, never the child.
  enum class StorageTrouble { None, Full, ReadOnly };
  static StorageTrouble storageTrouble();

  // writeAllBytes on the background writer's thread. Writes to one file land in the order given; bytes
  // given while an earlier write of the same file has not begun replace it, since only the newest matters.
  static void writeAllBytesLater(const std::filesystem::path& path, std::string bytes);
  // The same, for bytes that take long to make (a large settings file): the writer's thread makes them.
  static void writeAllBytesLater(const std::filesystem::path& path, std::function<std::string()> makeBytes);
  // Returns once every write handed over for this file has landed (or failed, and said so in the log). A
  // browser cannot wait inside a frame: there it returns at once.
  static void waitForWrites(const std::filesystem::path& path);
  // Whether every write handed over for this file has landed (in a browser: IndexedDB holds them); never
  // waits, so a caller that must not wait asks again later.
  static bool writesLanded(const std::filesystem::path& path);

 private:
  std::filesystem::path persistentDataPath_;
  int lock_ = -1;
  std::vector<std::filesystem::path>
      caches_;  // the lock file's descriptor; -1 where the folder could not be locked (or in a browser)
};

// The file in the data folder that a running game holds locked (flock), with the holder's process number.
inline constexpr std::string_view kDataFolderLockName = ".lock";

// $XDG_DATA_HOME/APP, else ~/.local/share/APP; in a browser, APP in the folder kept in IndexedDB.
std::filesystem::path defaultPersistentDataPath(const std::string& appName);

}  // namespace engine
