// The deployment settings of --config, over the shipped defaults: a file either applies or raises a
// ConfigError; nothing else may escape.
#include "app/deployment.h"
#include "app/game.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const content::Deployment defaults = app::readDeployment(app::GameOptions{});
  content::Deployment settings = defaults;
  try {
    app::applyDeployment(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", settings);
  } catch (const app::ConfigError&) {
  }
  return 0;
}
