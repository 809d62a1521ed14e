// What a kill may have left in a data folder: stored files that no longer read the way the game reads them,
// and the temporaries of writes it cut short.
#pragma once

#include "content/catalogue.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/settings.h"
#include "engine/media/picture.h"
#include "engine/media/sound.h"
#include "engine/scene/runtime.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace killtest {

namespace fs = std::filesystem;

// A write's temporary is ".NAME.tmp-" and six characters, beside its file NAME.
inline const std::string kTemporaryMark = ".tmp-";
inline bool isTemporaryName(const std::string& name) {
  std::size_t at = name.rfind(kTemporaryMark);
  return name.starts_with('.') && at != std::string::npos && at > 1 && name.size() == at + kTemporaryMark.size() + 6;
}
inline std::string fileOfTemporary(const std::string& name) { return name.substr(1, name.rfind(kTemporaryMark) - 1); }

// The files of the folder and of the folders in it, where the game writes.
inline std::vector<fs::path> storedFiles(const fs::path& data) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(data))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}

inline std::vector<fs::path> temporariesIn(const fs::path& data) {
  std::vector<fs::path> found;
  for (const fs::path& file : storedFiles(data))
    if (isTemporaryName(file.filename().string())) found.push_back(file);
  return found;
}

// Reads stored files as the game does. Sounds decode on a mixer, so the reader keeps a runtime of its own
// (headless, silent) for as long as it lives.
class StoredFileReader {
 public:
  explicit StoredFileReader(const fs::path& scratch) {
    engine::RuntimeOptions options;
    options.headless = true;
    options.dataDir = scratch;
    runtime_ = std::make_unique<engine::Runtime>(options);
    runtime_->addSystem(std::make_unique<engine::SoundSystem>(*runtime_, false));
    engine::log().setQuiet(true);
  }

  // One line for each file that does not read whole: a settings file with a line the game skips, a stored
  // catalogue that does not read or holds no language, a cached picture or sound that does not decode.
  std::vector<std::string> tornFiles(const fs::path& data) const {
    std::vector<std::string> torn;
    for (const fs::path& file : storedFiles(data)) {
      std::string name = file.filename().string();
      if (isTemporaryName(name)) continue;
      engine::log().clear();
      if (!reads(file, name)) {
        std::string why;
        for (const std::string& line : engine::log().lines()) why += "\n  " + line;
        torn.push_back(fs::relative(file, data).string() + why);
      }
    }
    return torn;
  }

 private:
  static bool reads(const fs::path& file, const std::string& name) {
    if (name == "settings.txt") {
      engine::Settings settings(file);
      return engine::log().lines().empty();
    }
    auto bytes = engine::Files::readAllBytes(file);
    if (!bytes) return false;
    if (name.starts_with("categories_")) {
      auto languages = content::readServerAnswer(*bytes, file.string());
      return languages && !languages->empty();
    }
    if (file.parent_path().filename() != "media") return true;  // nothing the game reads
    if (file.extension() == ".ogg" || file.extension() == ".wav")
      return engine::decodedSoundFromBytes(name, std::move(*bytes)) != nullptr;
    return engine::pictureFromBytes(*bytes, name) != nullptr;
  }

  std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace killtest
