// The splash screen: restores what the later screens need from the stored settings, plays its tune for
// nine seconds while the catalogue loads (the stored copy of the server's content version, else the
// server's, else the shipped one), then opens the language screen on a first start, the level screen
// otherwise.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

#include <filesystem>
#include <optional>

namespace content {

class SplashScreen : public engine::Behaviour {
 public:
  static constexpr double kSeconds = 9;

  // An image whose fill shows how much of the nine seconds has gone.
  engine::ObjectRef progress;

  void describe(engine::Members& m) override;
  void onLoad() override;
  void onStart() override;
  void frame() override;

  // The stored catalogue file for a content version: "<data folder>/categories_<version>.txt".
  static std::filesystem::path storedCataloguePath(int version);

 private:
  engine::Sequence showThenLeave();
  engine::Sequence loadCatalogue();
  engine::Sequence askContentVersion();
  // Asks the server for the list; a readable answer is kept in `storedFile` when there is one to keep it in.
  engine::Sequence requestLanguageList(std::optional<std::filesystem::path> storedFile, bool replaceBrokenFile);

  bool languageChosen_ = false;
  double startedAt_ = 0;
};

}  // namespace content
