/*
 * Turns resource paths without extension into files and their contents. Pictures, sounds and texts
 * are looked for in several roots in order; layouts come from one separate folder, are parsed on
 * first use and then served from a map for as long as this object lives. A missing resource gives
 * an empty result, which layout() turns into a throw.
 */
#include "engine/scene/resources.h"

#include "engine/io/files_on_demand.h"
#include "engine/scene/layout.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace engine {
namespace fs = std::filesystem;

Resources::Resources(std::vector<fs::path> roots, fs::path layoutDir)
    : roots_(std::move(roots)), layoutDir_(std::move(layoutDir)) {}

// Defined here, where Layout is complete: the header only declares it, and the map's unique_ptrs
// need the full type to delete it.
Resources::~Resources() = default;

std::optional<fs::path> Resources::find(const std::string& path, std::initializer_list<const char*> extensions) const {
  // The root counts before the extension: asked for .json and .txt, a .txt in the first root wins
  // over a .json in the second.
  for (const fs::path& root : roots_)
    for (const char* extension : extensions) {
      fs::path candidate = root / (path + extension);
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) return candidate;
    }
  return std::nullopt;
}

std::optional<fs::path> Resources::findHeldBack(const std::string& path,
                                                std::initializer_list<const char*> extensions) const {
  // A file that is already here in a later root wins over one held back in an earlier root.
  if (find(path, extensions)) return std::nullopt;
  for (const fs::path& root : roots_)
    for (const char* extension : extensions)
      if (fs::path candidate = root / (path + extension); platformFilesOnDemand().heldBack(candidate)) return candidate;
  return std::nullopt;
}

namespace {

std::optional<std::string> readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

std::optional<std::string> Resources::text(const std::string& path) const {
  auto file = find(path, {".json", ".txt"});
  return file ? readFile(*file) : std::nullopt;
}

const Layout* Resources::findLayout(const std::string& path) {
  if (auto it = layouts_.find(path); it != layouts_.end()) return it->second.get();
  fs::path file = layoutDir_ / (path + ".json");
  auto text = readFile(file);
  // A miss is not remembered, so the next call looks at the disk again.
  if (!text) return nullptr;
  // A file that does not read throws before it takes a place in the map.
  auto layout = std::make_unique<Layout>(file.string(), *text);
  return (layouts_[path] = std::move(layout)).get();
}

const Layout& Resources::layout(const std::string& path) {
  if (const Layout* found = findLayout(path)) return *found;
  throw LayoutError((layoutDir_ / (path + ".json")).string() + ": no such layout file");
}

std::vector<std::string> Resources::allLayouts() const {
  std::vector<std::string> names;
  std::error_code ec;
  // A layout folder that cannot be opened gives the end iterator at once, and so an empty list.
  for (auto it = fs::recursive_directory_iterator(layoutDir_, ec); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().extension() != ".json") continue;
    fs::path relative = fs::relative(it->path(), layoutDir_).replace_extension();
    names.push_back(relative.generic_string());
  }
  // Directory order is unspecified; sorting makes the list the same on every machine.
  std::sort(names.begin(), names.end());
  return names;
}

std::string baseName(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }

}  // namespace engine
