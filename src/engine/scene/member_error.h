// Thrown for a layout value of the wrong form; the loader adds file, object and member.
#pragma once

#include <stdexcept>

namespace engine {

struct MemberError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace engine
