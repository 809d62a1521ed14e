// The content server's version answer: any bytes give a version or none.
#include "content/splash_screen.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  content::SplashScreen::versionFromAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
