// Files the platform fetches only when the game asks for them. A browser's page starts without the game's
// larger media and fetches them in packs (platform/browser.js, the web build's publish.js), so that a first
// visit downloads what its first screens draw and not every language's speech; everywhere else every file
// is installed, nothing is held back, and asking costs nothing.
//
// A file held back is one the platform knows it will have: not here yet, but it comes once asked for (a
// failed fetch is logged and tried again). Whoever needs it asks, then waits until it is no longer held back.
#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

namespace engine {

// Whether the file is one the platform holds back: not here yet, but it comes when asked for.
bool heldBack(const std::filesystem::path& file);

// Starts fetching the held-back files among these (with whatever else their packs hold); files already
// here or asked for before cost nothing.
void askFor(const std::vector<std::filesystem::path>& files);

// Whether none of the files is held back any more.
inline bool allHere(const std::vector<std::filesystem::path>& files) {
  return std::none_of(files.begin(), files.end(), [](const std::filesystem::path& file) { return heldBack(file); });
}

}  // namespace engine
