#include "export.h"

#include "answers.h"

#include <fstream>
#include <stdexcept>

namespace server {

namespace {

// `path` is one of the game's request paths; its leading slash is dropped to stay inside the folder.
void writeAnswer(const std::filesystem::path& folder, std::string_view path, const std::string& body) {
  const std::filesystem::path file = folder / path.substr(1);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << body;
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace

void exportAnswers(const Options& options, const std::string& languageList, const std::filesystem::path& folder) {
  writeAnswer(folder, kContentVersionPath, versionAnswer(options.contentVersion, options.versionBlanks));
  writeAnswer(folder, kLanguageListPath, languageList);
  // A file cannot echo the request's query, so the members the game does not read stay empty.
  writeAnswer(folder, kMarketVersionPath, marketAnswer(options.marketVersion, "", ""));
  const std::filesystem::path media = folder / std::string_view(kMediaPath).substr(1);
  std::filesystem::create_directories(media);
  for (const auto& entry : std::filesystem::directory_iterator(options.mediaDir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && isPlainFileName(name)) {
      std::filesystem::copy_file(entry.path(), media / name, std::filesystem::copy_options::overwrite_existing);
    }
  }
}

}  // namespace server
