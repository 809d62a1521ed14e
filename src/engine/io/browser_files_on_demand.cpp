#include "engine/io/files_on_demand.h"

#include <emscripten.h>

#include <set>
#include <string>

namespace engine {
namespace {

// The formatter reads JavaScript as C++, so it leaves these blocks be.

// clang-format off
EM_JS(int, pageOffersFile, (const char* path), {
  return Module.offersFileOnDemand ? Module.offersFileOnDemand(UTF8ToString(path)) : 0;
});

EM_JS(void, pageFetchesFile, (const char* path), {
  Module.fetchFileOnDemand(UTF8ToString(path));
});
// clang-format on

class PageFiles : public FilesOnDemand {
 public:
  bool offers(const std::filesystem::path& file) const override { return pageOffersFile(file.c_str()) != 0; }
  void fetch(const std::filesystem::path& file) override {
    if (fetched_.insert(file.string()).second) pageFetchesFile(file.c_str());
  }

 private:
  std::set<std::string> fetched_;
};

}  // namespace

FilesOnDemand* platformFilesOnDemand() {
  static PageFiles files;
  return &files;
}

}  // namespace engine
