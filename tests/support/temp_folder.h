// Fresh, empty folders for a test's data, named after the process and the test's own word.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The folders a test process made, removed when it ends; a forked child that ends leaves them alone.
class MadeFolders {
 public:
  void add(std::filesystem::path dir) { folders_.push_back(std::move(dir)); }
  ~MadeFolders() {
    if (::getpid() != owner_) return;
    std::error_code ignored;
    for (const auto& dir : folders_) std::filesystem::remove_all(dir, ignored);
  }

 private:
  pid_t owner_ = ::getpid();
  std::vector<std::filesystem::path> folders_;
};

inline std::filesystem::path freshFolder(const std::string& name) {
  static int counter = 0;
  static MadeFolders made;
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("bq-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  made.add(dir);
  return dir;
}

// Where the scripted screen tests save their screenshots for a person to look at.
inline std::filesystem::path screenshotFolder() {
  std::filesystem::path dir = std::filesystem::path(BUBBLEQUIZ_BIN_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace testsupport
