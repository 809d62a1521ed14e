// A shipped layout that cannot be read; the message names the file and the member.
#pragma once

#include <stdexcept>

namespace engine {

struct LayoutError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace engine
