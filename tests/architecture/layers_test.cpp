// The layers' direction, read from the sources themselves, whatever the linker would let through: each
// folder of src/ includes only its own headers and those of the layers below it, each floor of the engine
// (a folder of src/engine/) likewise within the engine, and the platform's libraries (SDL, Box2D, curl)
// appear only in the engine.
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
using Rules = std::map<std::string, std::set<std::string>>;

const Rules& allowedIncludes() {
  static const Rules allowed = {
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

// The engine's floors and the floors each may include. The platform floor, which makes the window, the
// renderer and the frame loop, is for the app alone: screens see the engine only through the floors below.
const Rules& allowedEngineIncludes() {
  static const Rules allowed = {
      {"core", {"core"}},
      {"io", {"core", "io"}},
      {"scene", {"core", "io", "scene"}},
      {"media", {"core", "io", "scene", "media"}},
      {"interface", {"core", "io", "scene", "media", "interface"}},
      {"physics", {"core", "io", "scene", "physics"}},
      {"script", {"core", "io", "scene", "media", "interface", "script"}},
      {"platform", {"core", "io", "scene", "media", "interface", "physics", "script", "platform"}},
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

// "engine/media/label.h" -> "media"; empty for a header outside the engine's floors.
std::string engineFloorOf(const std::string& header) {
  const std::string prefix = "engine/";
  if (header.rfind(prefix, 0) != 0) return "";
  std::string rest = header.substr(prefix.size());
  std::size_t slash = rest.find('/');
  return slash == std::string::npos ? "" : rest.substr(0, slash);
}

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

TEST(Layers, EveryFileOfTheEngineLivesOnAFloorWithItsRule) {
  for (const auto& entry : fs::recursive_directory_iterator(kSources / "engine")) {
    if (!entry.is_regular_file() || entry.path().filename() == "CMakeLists.txt") continue;
    fs::path floor = fs::relative(entry.path(), kSources / "engine").begin()->string();
    EXPECT_TRUE(allowedEngineIncludes().count(floor.string()) && entry.path().parent_path().filename() == floor)
        << entry.path() << " is not on one of the engine's floors";
  }
}

TEST(Layers, EngineFloorsIncludeOnlyThemselvesOrFloorsBelow) {
  for (const auto& [floor, allowed] : allowedEngineIncludes()) {
    for (const Include& i : includesOf(kSources / "engine" / floor)) {
      std::string target = engineFloorOf(i.header);
      if (layerOf(i.header) == "engine") {
        EXPECT_TRUE(allowed.count(target))
            << i.file.string() << ":" << i.line << " (" << floor << ") includes " << i.header;
      }
    }
  }
}

TEST(Layers, OnlyTheAppIncludesTheEnginesPlatformFloor) {
  for (const auto& [layer, allowed] : allowedIncludes()) {
    if (layer == "app" || layer == "engine") continue;
    for (const Include& i : includesOf(kSources / layer))
      EXPECT_NE(engineFloorOf(i.header), "platform") << i.file.string() << ":" << i.line << " includes " << i.header;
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
