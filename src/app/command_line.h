// The game's command line. Other tools automate the game through these names; keep them.
#pragma once

#include "engine/io/app.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct GameOptions {
  bool headless = false;
  bool fullscreen = false;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> config;
  engine::AppOptions app;
  double seconds = 12;  // how long a headless run lasts when no script ends it
  bool trace = false;
  std::optional<std::filesystem::path> script;
  std::uint32_t seed = 0;  // 0: a new seed each run
  // Development starts: a scene other than the splash, with the process-wide language (index), level
  // (1-based) and category (0-based position) that the menus would have set.
  std::optional<int> scene;
  int language = 0;
  int level = 1;
  int category = 0;
  std::string autoplay;  // R and W, one letter per question; empty: nobody plays
  // Development starts of the rewards, stored before the first scene: packets added of each type, and wheel
  // slots earned in the stored language.
  std::array<int, 3> grantPackets{};
  std::vector<int> earnSlots;
  bool help = false;
  bool version = false;
};

// Throws UsageError naming the offending option.
GameOptions parseCommandLine(const std::vector<std::string>& args);
const char* usage();
// What --version prints: the public version and the internal number the update check compares.
std::string versionText();

}  // namespace app
