#include "engine/io/files.h"

#include "engine/core/log.h"

#ifdef __EMSCRIPTEN__
#include "engine/io/browser_storage.h"
#endif

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace engine {
namespace fs = std::filesystem;

namespace {

// Closes a descriptor on every way out of a function.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closing can report a late write error, so the write path checks it.
  bool close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }

 private:
  int fd_;
};

bool writeFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

fs::path folderOf(const fs::path& path) {
  const fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// The rename itself lives in the folder's entry list: without this a power cut may bring back the old file.
// Returns 0 or the error number.
int syncFolder(const fs::path& folder) {
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid() || ::fsync(fd.get()) != 0) return errno;
  return 0;
}

// Why a write did not land: the step that failed and its error number.
struct WriteFailure {
  const char* step;
  int error;
};

std::optional<WriteFailure> failedAt(const char* step, int error, const std::string& temporary) {
  if (!temporary.empty()) ::unlink(temporary.c_str());
  return WriteFailure{step, error};
}

bool diskFull(int error) { return error == ENOSPC || error == EDQUOT; }
bool diskReadOnly(int error) { return error == EROFS || error == EACCES || error == EPERM; }

std::uintmax_t freeBytesAt(const fs::path& folder) {
  std::error_code error;
  const fs::space_info space = fs::space(folder, error);
  return error ? 0 : space.available;
}

// A folder of files the game can fetch again (Files::keepAsCache), process-wide, since writes are.
struct CacheFolder {
  fs::path folder;
  std::uintmax_t budget;
  std::uintmax_t roomKept;
};

std::mutex& cacheFoldersMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<CacheFolder>& cacheFolders() {
  static std::vector<CacheFolder> folders;
  return folders;
}

// One name per folder, however it was spelled.
fs::path folderKey(const fs::path& folder) { return fs::absolute(folder).lexically_normal(); }

std::optional<CacheFolder> cacheHolding(const fs::path& file) {
  const fs::path folder = folderKey(folderOf(file));
  std::lock_guard lock(cacheFoldersMutex());
  for (const CacheFolder& cache : cacheFolders())
    if (folder == cache.folder) return cache;
  return std::nullopt;
}

bool onOneDisk(const fs::path& a, const fs::path& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

struct CachedFile {
  fs::path path;
  std::uintmax_t size;
  fs::file_time_type written;
};

// The cache's files, oldest written first.
std::vector<CachedFile> filesOldestFirst(const fs::path& folder) {
  std::vector<CachedFile> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code statError;
    if (!it->is_regular_file(statError)) continue;
    const std::uintmax_t size = it->file_size(statError);
    const fs::file_time_type written = it->last_write_time(statError);
    if (!statError) files.push_back({it->path(), size, written});
  }
  std::sort(files.begin(), files.end(), [](const CachedFile& a, const CachedFile& b) { return a.written < b.written; });
  return files;
}

// Removes the cache's oldest files until `enough` says it is enough; whether any went.
bool removeOldestUntil(const fs::path& folder, const std::function<bool(std::uintmax_t cacheBytes)>& enough) {
  std::vector<CachedFile> files = filesOldestFirst(folder);
  std::uintmax_t total = 0;
  for (const CachedFile& file : files) total += file.size;
  bool removed = false;
  for (const CachedFile& file : files) {
    if (enough(total)) break;
    std::error_code error;
    if (!fs::remove(file.path, error)) continue;
    total -= file.size;
    removed = true;
  }
  return removed;
}

// Makes room for a write of the game's own files of `bytes` into `folder` from the caches on its disk; whether
// anything was removed.
bool makeRoomFor(const fs::path& folder, std::size_t bytes) {
  std::vector<CacheFolder> caches;
  {
    std::lock_guard lock(cacheFoldersMutex());
    caches = cacheFolders();
  }
  bool removed = false;
  for (const CacheFolder& cache : caches) {
    if (!onOneDisk(cache.folder, folder)) continue;
    // The replaced file and its replacement are both on the disk for a moment.
    if (removeOldestUntil(cache.folder,
                          [&](std::uintmax_t) { return freeBytesAt(folder) > 2 * bytes + cache.roomKept; }))
      removed = true;
  }
  if (removed) log().warn("the disk of " + folder.string() + " was full: media files gave way to the game's own");
  return removed;
}

// What a full or read-only disk did to the game's own writes: said in the log when it begins, and kept for
// the parents' corner until a write lands again.
std::atomic<Files::StorageTrouble>& storageTroubleNow() {
  static std::atomic<Files::StorageTrouble> trouble{Files::StorageTrouble::None};
  return trouble;
}

void noteOwnWrite(const fs::path& target, const std::optional<WriteFailure>& failure) {
  Files::StorageTrouble now = Files::StorageTrouble::None;
  if (failure && diskFull(failure->error)) now = Files::StorageTrouble::Full;
  if (failure && diskReadOnly(failure->error)) now = Files::StorageTrouble::ReadOnly;
  const Files::StorageTrouble before = storageTroubleNow().exchange(now);
  if (!failure) return;
  if (now == Files::StorageTrouble::None) {
    log().warn("could not write " + target.string() + ": " + failure->step + ": " + std::strerror(failure->error));
  } else if (now != before) {
    log().warn("could not write " + target.string() + ": " + failure->step + ": " + std::strerror(failure->error) +
               "; what the game stores is not kept until the disk takes writes again (said once)");
  }
}

// Said once until a media file is kept again: a prefetch would otherwise say it for every file.
std::atomic<bool>& cacheRefusalSaid() {
  static std::atomic<bool> said{false};
  return said;
}

// One thread for the whole process writes files handed over with writeAllBytesLater, one at a time. At exit
// it finishes what it was given before the process ends.
class BackgroundWriter {
 public:
  static BackgroundWriter& instance() {
    static BackgroundWriter writer;
    return writer;
  }

  void write(const fs::path& file, std::function<std::string()> makeBytes) {
    std::lock_guard lock(mutex_);
    pending_[file] = std::move(makeBytes);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    changed_.notify_all();
  }

  void waitFor(const fs::path& file) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !pending_.count(file) && !writing_.count(file); });
  }

  bool busyWith(const fs::path& file) {
    std::lock_guard lock(mutex_);
    return pending_.count(file) || writing_.count(file);
  }

  void waitForAll() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return pending_.empty() && writing_.empty(); });
  }

  ~BackgroundWriter() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  // The log outlives the writer (statics go in the reverse order of their making): a failure at exit
  // still has somewhere to go.
  BackgroundWriter() { log(); }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;
      auto next = pending_.begin();
      fs::path file = next->first;
      std::function<std::string()> makeBytes = std::move(next->second);
      pending_.erase(next);
      writing_.insert(file);
      lock.unlock();
      Files::writeAllBytes(file, makeBytes());
      lock.lock();
      writing_.erase(file);
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<fs::path, std::function<std::string()>> pending_;  // the newest bytes of each file, not yet begun
  std::set<fs::path> writing_;
  bool stopping_ = false;
  std::thread thread_;
};

#ifndef __EMSCRIPTEN__
// One name per file, however it was spelled.
fs::path writerKey(const fs::path& path) { return fs::absolute(path).lexically_normal(); }
#endif

// A write's temporary file: hidden, beside its target, named after it, with mkostemp's six characters.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryUniquePart = 6;

std::string temporaryPatternFor(const fs::path& path) {
  return (folderOf(path) / ("." + path.filename().string() + std::string(kTemporaryMark) + "XXXXXX")).string();
}

bool isTemporaryName(const std::string& name) {
  std::size_t mark = name.rfind(kTemporaryMark);
  return name.starts_with('.') && mark != std::string::npos && mark > 1 &&
         name.size() == mark + kTemporaryMark.size() + kTemporaryUniquePart;
}

void removeStaleTemporariesIn(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || !isTemporaryName(it->path().filename().string())) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError))
      log().warn("removed " + it->path().string() + ", left by a write that was cut short");
  }
}

// Temporaries are renamed or removed by the write that made them; only a write cut short by a kill or a
// power loss leaves one. This process's own writes land first, so none of theirs is taken for stale. The
// data folder and the folders in it are looked at, no deeper: the game writes nowhere else.
void removeStaleTemporaries(const fs::path& dataFolder) {
  BackgroundWriter::instance().waitForAll();
  removeStaleTemporariesIn(dataFolder);
  std::error_code error;
  for (fs::directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (it->is_directory(typeError) && !it->is_symlink(typeError)) removeStaleTemporariesIn(it->path());
  }
}

#ifndef __EMSCRIPTEN__
// The holder's process number, as it wrote it in the lock file; empty when it has not yet.
std::string holderOf(int fd) {
  char text[24] = {};
  const ssize_t read = ::pread(fd, text, sizeof text - 1, 0);
  std::string holder(text, read > 0 ? static_cast<std::size_t>(read) : 0);
  while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
  return holder;
}

// The folder's lock file, locked, or -1 when it cannot be had (a read-only folder without one: nothing can be
// written there either). Throws DataFolderInUse when another process holds it.
int lockDataFolder(const fs::path& folder) {
  const fs::path file = folder / kDataFolderLockName;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A read-only folder: its lock holds all the same, only a second start cannot name this process.
  const bool writable = fd >= 0;
  if (!writable) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    log().warn("could not lock the data folder " + folder.string() + ": " + std::strerror(errno));
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    const std::string holder = holderOf(fd);
    ::close(fd);
    if (error == EWOULDBLOCK)
      throw DataFolderInUse("the data folder " + folder.string() + " is in use by " +
                            (holder.empty() ? std::string("another process") : "process " + holder) +
                            "; one game at a time can keep its progress there");
    log().warn("could not lock the data folder " + folder.string() + ": " + std::strerror(error));
    return -1;
  }
  const std::string self = std::to_string(::getpid()) + "\n";
  if (writable && (::ftruncate(fd, 0) != 0 || ::pwrite(fd, self.data(), self.size(), 0) < 0))
    log().warn("could not note this process in " + file.string() + ": " + std::strerror(errno));
  return fd;
}
#endif

}  // namespace

Files::Files(fs::path persistentDataPath) : persistentDataPath_(std::move(persistentDataPath)) {
  std::error_code error;
  fs::create_directories(persistentDataPath_, error);
  if (error) log().warn("could not create the data folder " + persistentDataPath_.string() + ": " + error.message());
#ifdef __EMSCRIPTEN__
  removeStaleTemporaries(persistentDataPath_);
#else
  lock_ = lockDataFolder(persistentDataPath_);
  // Without the lock a temporary may be a live write of another process.
  if (lock_ >= 0) removeStaleTemporaries(persistentDataPath_);
#endif
}

Files::~Files() {
  {
    std::lock_guard lock(cacheFoldersMutex());
    std::erase_if(cacheFolders(), [&](const CacheFolder& cache) {
      return std::find(caches_.begin(), caches_.end(), cache.folder) != caches_.end();
    });
  }
  if (lock_ >= 0) ::close(lock_);
}

bool Files::exists(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::optional<std::string> Files::readAllBytes(const fs::path& path) {
  if (!exists(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Read straight into the string, without a copy through a stream's buffer: a file may be tens of MB.
  std::string bytes;
  std::error_code error;
  const std::uintmax_t expected = fs::file_size(path, error);
  if (!error) bytes.reserve(static_cast<std::size_t>(expected));
  std::array<char, std::size_t{1} << 16> chunk{};
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
    bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  return bytes;
}

namespace {

// The atomic replacement itself; logs nothing, so that its callers can tell a full disk from a fault.
std::optional<WriteFailure> replaceFile(const fs::path& path, std::string_view bytes) {
  std::string temporary = temporaryPatternFor(path);
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  Descriptor fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd.valid()) return failedAt("temporary file", errno, "");
  temporary = name.data();

  if (!writeFully(fd.get(), bytes)) return failedAt("write", errno, temporary);
  if (::fsync(fd.get()) != 0) return failedAt("flush", errno, temporary);
  if (!fd.close()) return failedAt("close", errno, temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return failedAt("rename", errno, temporary);
  // The new file is in place and readable; only its survival of a power cut is in doubt.
  if (const int error = syncFolder(folderOf(path))) {
    log().warn("could not flush the folder of " + path.string() + ": " + std::strerror(error));
  }
#ifdef __EMSCRIPTEN__
  persistBrowserStorage();
#endif
  return std::nullopt;
}

// A cache's write goes ahead only while the disk keeps room for the game's own files beside it, and the
// cache's oldest files go once it is over its budget.
bool writeToCache(const CacheFolder& cache, const fs::path& path, std::string_view bytes) {
  if (freeBytesAt(cache.folder) < bytes.size() + cache.roomKept) {
    if (!cacheRefusalSaid().exchange(true))
      log().warn("media files are not kept while the disk of " + cache.folder.string() + " has less than " +
                 std::to_string(cache.roomKept / 1024) + " KiB free beyond them: that room is the game's own");
    return false;
  }
  if (const std::optional<WriteFailure> failure = replaceFile(path, bytes)) {
    if (!diskFull(failure->error) || !cacheRefusalSaid().exchange(true))
      log().warn("could not write " + path.string() + ": " + failure->step + ": " + std::strerror(failure->error));
    return false;
  }
  cacheRefusalSaid() = false;
  removeOldestUntil(cache.folder, [&](std::uintmax_t cacheBytes) { return cacheBytes <= cache.budget; });
  return true;
}

}  // namespace

bool Files::writeAllBytes(const fs::path& path, std::string_view bytes) {
  if (const std::optional<CacheFolder> cache = cacheHolding(path)) return writeToCache(*cache, path, bytes);
  std::optional<WriteFailure> failure = replaceFile(path, bytes);
  if (failure && diskFull(failure->error) && makeRoomFor(folderOf(path), bytes.size()))
    failure = replaceFile(path, bytes);
  noteOwnWrite(path, failure);
  return !failure;
}

Files::StorageTrouble Files::storageTrouble() { return storageTroubleNow().load(); }

void Files::keepAsCache(const fs::path& folder, std::uintmax_t budget, std::uintmax_t roomKept) {
  std::error_code error;
  fs::create_directories(folder, error);
  std::lock_guard lock(cacheFoldersMutex());
  cacheFolders().push_back({folderKey(folder), budget, roomKept});
  caches_.push_back(folderKey(folder));
}

#ifdef __EMSCRIPTEN__
// The browser's folder is in memory, so a write costs no frame; it is IndexedDB's copy that comes later.
void Files::writeAllBytesLater(const fs::path& path, std::string bytes) { writeAllBytes(path, bytes); }

void Files::writeAllBytesLater(const fs::path& path, std::function<std::string()> makeBytes) {
  writeAllBytes(path, makeBytes());
}

void Files::waitForWrites(const fs::path&) {}

bool Files::writesLanded(const fs::path&) { return browserStoragePersisted(); }
#else
void Files::writeAllBytesLater(const fs::path& path, std::string bytes) {
  writeAllBytesLater(path, [bytes = std::move(bytes)]() mutable { return std::move(bytes); });
}

void Files::writeAllBytesLater(const fs::path& path, std::function<std::string()> makeBytes) {
  BackgroundWriter::instance().write(writerKey(path), std::move(makeBytes));
}

void Files::waitForWrites(const fs::path& path) { BackgroundWriter::instance().waitFor(writerKey(path)); }

bool Files::writesLanded(const fs::path& path) { return !BackgroundWriter::instance().busyWith(writerKey(path)); }
#endif

fs::path defaultPersistentDataPath(const std::string& appName) {
#ifdef __EMSCRIPTEN__
  return fs::path(kBrowserStorageRoot) / appName;
#else
  // XDG asks that a relative value be ignored.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return fs::path(dataHome) / appName;
  const char* home = std::getenv("HOME");
  if (!home || home[0] == '\0') {
    const passwd* user = ::getpwuid(::getuid());
    home = user ? user->pw_dir : ".";
  }
  return fs::path(home) / ".local" / "share" / appName;
#endif
}

}  // namespace engine
