// The deployment settings of --config, over the shipped defaults: a file either applies or raises a
// ConfigError; nothing else may escape.
#include "app/deployment.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

content::Deployment shippedDefaults() {
  const std::string file = std::string(BUBBLEQUIZ_ASSET_DIR) + "/deployment.json";
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  content::Deployment defaults;
  app::applyDeployment(text.str(), file, defaults);
  return defaults;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const content::Deployment defaults = shippedDefaults();
  content::Deployment settings = defaults;
  try {
    app::applyDeployment(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", settings);
  } catch (const app::ConfigError&) {
  }
  return 0;
}
