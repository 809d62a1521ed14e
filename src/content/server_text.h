// How the servers write numbers inside their answers' texts.
#pragma once

#include <optional>
#include <string_view>

namespace content {

// A 32-bit decimal integer with blanks around it and at most one sign ("8", " +8 ", "-3"); nothing for
// any other text.
std::optional<int> decimalNumber(std::string_view text);

}  // namespace content
