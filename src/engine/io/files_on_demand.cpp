/*
 * Checks a list of files one by one through heldBack(), and supplies the one object that answers
 * for the platform outside a browser, where no file is ever held back.
 */
#include "engine/io/files_on_demand.h"

#include <algorithm>

namespace engine {

// An empty list counts as all here.
bool FilesOnDemand::allHere(const std::vector<std::filesystem::path>& files) const {
  return std::none_of(files.begin(), files.end(), [this](const std::filesystem::path& file) { return heldBack(file); });
}

#ifndef __EMSCRIPTEN__
namespace {

// An installed game has every file of its own.
class InstalledFiles : public FilesOnDemand {
 public:
  bool heldBack(const std::filesystem::path&) const override { return false; }
  void askFor(const std::vector<std::filesystem::path>&) override {}
};

}  // namespace

FilesOnDemand& platformFilesOnDemand() {
  static InstalledFiles files;
  return files;
}
#endif

}  // namespace engine
