// The servers' version answers, the content server's and the market server's: any bytes give a version
// or none.
#include "content/server_answers.h"
#include "content/update_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  content::readContentVersionAnswer(answer);
  content::newestVersionFromAnswer(answer);
  return 0;
}
