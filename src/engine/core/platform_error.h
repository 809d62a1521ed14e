// The device cannot do what the game needs (no window, no font); the message names what is missing.
#pragma once

#include <stdexcept>

namespace engine {

struct PlatformError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace engine
