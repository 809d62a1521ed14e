// A script with a malformed line; the message names the file, the line and what is wrong with it.
#pragma once

#include <stdexcept>

namespace engine {

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace engine
