/*
 * Keeps each warning in memory and, unless quiet, prints it to standard error, under a mutex that
 * keeps lines from different threads apart.
 */
#include "engine/log.h"

#include <iostream>

namespace engine {

void Log::warn(const std::string& line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
  if (!quiet_) std::cerr << "bubblequiz: " << line << '\n';
}

// Returns a copy, so the caller can read it while others log.
std::vector<std::string> Log::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void Log::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void Log::setQuiet(bool quiet) {
  std::lock_guard lock(mutex_);
  quiet_ = quiet;
}

Log& log() {
  static Log instance;
  return instance;
}

}  // namespace engine
