// A JSON document that does not have the form its record expects; the message names the member.
#pragma once

#include <stdexcept>

namespace engine {

struct JsonRecordError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace engine
