// Files that come while the game runs. A browser's site leaves a few out of the first download (the colour
// emoji font: 11 MB that only a name with an emoji needs) and fetches one when the game first asks for it,
// writing it into the page's file system at the path the game reads it from; until then it is a missing
// file there, as it was. On the desktop every file is there from the start and none comes later.
#pragma once

#include <filesystem>

namespace engine {

class FilesOnDemand {
 public:
  virtual ~FilesOnDemand() = default;
  // Whether the file can be fetched.
  virtual bool offers(const std::filesystem::path& file) const = 0;
  // Starts fetching an offered file, once however often it is asked for. One that fails is logged and
  // stays missing.
  virtual void fetch(const std::filesystem::path& file) = 0;
};

#ifdef __EMSCRIPTEN__
// The page's site (browser_files_on_demand.cpp, over browser.js).
FilesOnDemand* platformFilesOnDemand();
#else
inline FilesOnDemand* platformFilesOnDemand() { return nullptr; }
#endif

}  // namespace engine
