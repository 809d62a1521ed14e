// Layouts from text, read and then built among the game's own templates, resources and behaviour types: a
// text either builds or raises a LayoutError; nothing else may escape.
#include "app/behaviour_types.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

engine::RuntimeOptions gameOptions() {
  engine::RuntimeOptions options;
  options.headless = true;
  options.dataDir = fuzzing::scratchFolder() / "data";
  options.resourceRoots = {std::filesystem::path(BUBBLEQUIZ_ASSET_DIR) / "resources",
                           std::filesystem::path(BUBBLEQUIZ_GENERATED_DIR) / "resources"};
  options.layoutDir = std::filesystem::path(BUBBLEQUIZ_ASSET_DIR) / "layouts";
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  app::registerBehaviourTypes();
  engine::log().setQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Runtime runtime(gameOptions());
  try {
    engine::Layout layout("fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
    layout.build(runtime.resources());
  } catch (const engine::LayoutError&) {
  }
  return 0;
}
