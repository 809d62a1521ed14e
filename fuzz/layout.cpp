// Layouts from text, read and then built as the game builds its own: with its runtime, resources,
// templates and behaviour types. A text either builds or raises a LayoutError; nothing else may escape.
#include "engine/scene/layout.h"
#include "app/behaviour_types.h"
#include "app/game.h"
#include "engine/core/log.h"
#include "scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

engine::RuntimeOptions gameOptions() {
  app::GameOptions options;
  options.headless = true;
  options.dataDir = fuzzing::scratchFolder() / "data";
  return app::runtimeOptions(options, app::readDeployment(options));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  app::registerBehaviourTypes();
  // A reader's lines about bad input would flood the output at every run.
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
