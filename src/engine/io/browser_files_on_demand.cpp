// The browser's files on demand: the page's packs, which platform/browser.js fetches into the in-memory
// file system (Module.filePacks).
#include "engine/io/files_on_demand.h"

#include <emscripten.h>

namespace engine {
namespace {

// The formatter reads JavaScript as C++ (and would split its => and ===), so it leaves these blocks be.
// clang-format off
EM_JS(int, isHeldBack, (const char* file), {
  return Module.filePacks && Module.filePacks.heldBack(UTF8ToString(file)) ? 1 : 0;
});
// clang-format on

// clang-format off
EM_JS(void, askForFile, (const char* file), {
  if (Module.filePacks) Module.filePacks.askFor(UTF8ToString(file));
});
// clang-format on

class PagePacks : public FilesOnDemand {
 public:
  bool heldBack(const std::filesystem::path& file) const override { return isHeldBack(file.c_str()) != 0; }
  void askFor(const std::vector<std::filesystem::path>& files) override {
    for (const std::filesystem::path& file : files) askForFile(file.c_str());
  }
};

}  // namespace

FilesOnDemand& platformFilesOnDemand() {
  static PagePacks packs;
  return packs;
}

}  // namespace engine
