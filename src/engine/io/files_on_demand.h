// Files the platform fetches only when the game asks for them. A browser's page starts without the game's
// larger media and its largest fonts and fetches them in packs (platform/browser.js, the web build's
// publish.js), so that a first visit downloads what its first screens draw and not every language's speech
// or the colour emoji font; everywhere else every file is installed, nothing is held back, and asking costs
// nothing.
//
// A file held back is one the platform knows it will have: not here yet, but it comes once asked for (a
// failed fetch is logged and tried again). Whoever needs it asks, then waits until it is no longer held back.
#pragma once

#include <filesystem>
#include <vector>

namespace engine {

class FilesOnDemand {
 public:
  virtual ~FilesOnDemand() = default;
  // Whether the file is one the platform holds back: not here yet, but it comes when asked for.
  virtual bool heldBack(const std::filesystem::path& file) const = 0;
  // Starts fetching the held-back files among these (with whatever else their packs hold); files already
  // here or asked for before cost nothing.
  virtual void askFor(const std::vector<std::filesystem::path>& files) = 0;
  // Whether none of the files is held back any more.
  bool allHere(const std::vector<std::filesystem::path>& files) const;
};

// The platform's: the page's packs in a browser (browser_files_on_demand.cpp); an installed game holds
// nothing back (files_on_demand.cpp).
FilesOnDemand& platformFilesOnDemand();

}  // namespace engine
