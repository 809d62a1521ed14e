// Resources found by path without extension ("Sprites/categoryImages/cat", "Sounds/true", "categories",
// "Prefabs/Market"). Pictures, sounds and texts come from the resource folders (the committed assets first,
// then the generated ones); templates and scenes from the layout folder. Loaded layouts are kept.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Layout;

class Resources {
 public:
  Resources(std::vector<std::filesystem::path> roots, std::filesystem::path layoutDir);
  ~Resources();

  // The file of a resource with one of the extensions, searched root by root.
  std::optional<std::filesystem::path> find(const std::string& path,
                                            std::initializer_list<const char*> extensions) const;
  // The file of a resource that the platform holds back (engine/io/files_on_demand.h): it is ours and comes
  // once asked for. None when the resource is here (find gives it) or is not ours at all.
  std::optional<std::filesystem::path> findHeldBack(const std::string& path,
                                                    std::initializer_list<const char*> extensions) const;
  // A text resource (.json or .txt), as bytes.
  std::optional<std::string> text(const std::string& path) const;

  // A template by resource path; null when there is no such layout file. A layout file that is broken
  // throws LayoutError: our own files must be right.
  const Layout* findLayout(const std::string& path);
  const Layout& layout(const std::string& path);
  const Layout& sceneLayout(const std::string& name) { return layout("scenes/" + name); }
  // Every layout file, as resource paths ("scenes/splash", "Prefabs/Bubble").
  std::vector<std::string> allLayouts() const;
  const std::filesystem::path& layoutDir() const { return layoutDir_; }

 private:
  std::vector<std::filesystem::path> roots_;
  std::filesystem::path layoutDir_;
  std::map<std::string, std::unique_ptr<Layout>> layouts_;
};

// The file name's part before its first "." (the whole name when it has none).
std::string baseName(const std::string& fileName);

}  // namespace engine
