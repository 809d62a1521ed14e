#include "engine/log.h"

#include <iostream>

namespace engine {

void Log::warn(const std::string& line) {
  lines_.push_back(line);
  if (!quiet_) std::cerr << "bubblequiz: " << line << '\n';
}

Log& log() {
  static Log instance;
  return instance;
}

}  // namespace engine
