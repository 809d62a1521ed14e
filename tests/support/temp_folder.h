// Fresh, empty folders for a test's data, named after the process and the test's own word.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

inline std::filesystem::path freshFolder(const std::string& name) {
  static int counter = 0;
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("bq-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Where the scripted screen tests save their screenshots for a person to look at.
inline std::filesystem::path screenshotFolder() {
  std::filesystem::path dir = std::filesystem::path(BUBBLEQUIZ_BIN_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace testsupport
