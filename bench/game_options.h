// What the benchmarks that run the real game start it with: headless, no network, a fixed seed and a fresh
// data folder of their own under the temporary folder.
#pragma once

#include "app/command_line.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

inline app::GameOptions headlessGame(const std::string& folderName, std::uint32_t seed = 5) {
  namespace fs = std::filesystem;
  fs::path data = fs::temp_directory_path() / folderName;
  fs::remove_all(data);
  fs::create_directories(data);
  app::GameOptions options;
  options.headless = true;
  options.dataDir = data;
  options.seed = seed;
  options.app.network = engine::NetworkMode::Off;
  return options;
}

}  // namespace bench
