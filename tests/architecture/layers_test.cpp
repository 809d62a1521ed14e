// The layers' direction, read from the sources themselves, whatever the linker would let through: each
// folder of src/ includes only its own headers and those of the layers below it, and the platform's
// libraries (SDL, Box2D, curl) appear only in the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

const fs::path kSources = fs::path(BUBBLEQUIZ_SOURCE_DIR) / "src";

// Each layer and the layers it may include, itself among them.
const std::map<std::string, std::set<std::string>>& allowedIncludes() {
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"engine", {"engine"}},
      {"content", {"engine", "content"}},
      {"shared", {"engine", "content", "shared"}},
      {"menus", {"engine", "content", "shared", "menus"}},
      {"quiz", {"engine", "content", "shared", "quiz"}},
      {"market", {"engine", "content", "shared", "market"}},
      {"app", {"engine", "content", "shared", "menus", "quiz", "market", "app"}},
  };
  return allowed;
}

struct Include {
  fs::path file;
  int line;
  std::string header;
};

std::vector<Include> includesOf(const fs::path& folder) {
  static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line)
      if (std::smatch m; std::regex_search(text, m, include)) found.push_back({entry.path(), line, m[1]});
  }
  return found;
}

std::string layerOf(const std::string& header) { return header.substr(0, header.find('/')); }

TEST(Layers, EveryFolderOfTheSourcesIsALayerWithItsRule) {
  for (const auto& entry : fs::directory_iterator(kSources)) {
    if (entry.is_directory()) {
      EXPECT_TRUE(allowedIncludes().count(entry.path().filename().string())) << entry.path();
    }
  }
}

TEST(Layers, IncludesGoOnlyToTheSameLayerOrBelow) {
  for (const auto& [layer, allowed] : allowedIncludes()) {
    for (const Include& i : includesOf(kSources / layer)) {
      std::string target = layerOf(i.header);
      if (!allowedIncludes().count(target)) continue;  // a library's or the standard library's header
      EXPECT_TRUE(allowed.count(target)) << i.file.string() << ":" << i.line << " (" << layer << ") includes "
                                         << i.header;
    }
  }
}

TEST(Layers, ThePlatformsLibrariesStayInTheEngine) {
  const std::vector<std::string> platform = {"SDL", "box2d/", "curl/"};
  for (const auto& [layer, allowed] : allowedIncludes()) {
    if (layer == "engine") continue;
    for (const Include& i : includesOf(kSources / layer))
      for (const std::string& library : platform)
        EXPECT_NE(i.header.rfind(library, 0), 0u) << i.file.string() << ":" << i.line << " includes " << i.header;
  }
}

}  // namespace
