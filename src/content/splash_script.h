// The splash screen: restores what the later screens need from stored settings, plays its tune for nine
// seconds while the catalogue loads, then opens the language screen (first start) or the level screen.
#pragma once

#include "content/catalogue.h"
#include "content/process_state.h"
#include "engine/component.h"
#include "engine/sound.h"

#include <filesystem>
#include <string>

namespace content {

class SplashScript : public engine::Behaviour, public state::SplashScript {
 public:
  using engine::Behaviour::start;

  bool firstOpen = false;
  bool goNext = false;
  engine::SoundPlayer* audio = nullptr;

  void onLoad() override;
  void onStart() override;
  void frame() override;
  void describe(engine::Members& m) override;

  engine::Sequence start();
  engine::Sequence LoadDataFromJson();
  engine::Sequence setJsonVersion();

  // The stored catalogue file for a content version: "<data folder>/categories_<version>.txt".
  static std::filesystem::path storedCataloguePath(int version);
  // The version number in a content-version answer, if it holds one.
  static std::optional<int> versionFromAnswer(std::string_view answer);

 private:
  engine::Sequence requestLanguageList(std::filesystem::path storedFile, bool replaceBrokenFile);
};

// The catalogue shipped as the resource "categories".
std::optional<Languages> readShippedCatalogue();

}  // namespace content
