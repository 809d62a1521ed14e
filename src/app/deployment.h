// Reading the deployment settings from JSON: a missing key keeps its value, an unknown key or a value of
// the wrong type is an error that names it.
#pragma once

#include "content/deployment.h"

#include <stdexcept>
#include <string>

namespace app {

struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Applies the keys of the JSON object in `text` over `settings`; `file` names the source in errors.
void applyDeployment(const std::string& text, const std::string& file, content::Deployment& settings);

}  // namespace app
