// A folder of this process's own for what a target must hand a reader as a file; removed at exit.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fuzzing {

inline const std::filesystem::path& scratchFolder() {
  struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("bubblequiz-fuzz-" + std::to_string(getpid()));
    Folder() {
      std::filesystem::remove_all(path);
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace fuzzing
