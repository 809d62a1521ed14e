/*
 * Keeps the latest warnings in memory and echoes them to standard error unless quiet; one mutex
 * guards the lines, the dropped count, the name and the quiet flag.
 */
#include "engine/core/log.h"

#include <iostream>

namespace engine {

void Log::warn(const std::string& line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
  if (lines_.size() > kKeptLines) {
    lines_.pop_front();
    ++dropped_;
  }
  if (!quiet_) std::cerr << (name_.empty() ? "" : name_ + ": ") << line << '\n';
}

std::vector<std::string> Log::lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> kept;
  // This line comes on top of the kept ones, so the result can hold 1001 entries.
  if (dropped_ > 0) kept.push_back("(" + std::to_string(dropped_) + " earlier lines dropped)");
  kept.insert(kept.end(), lines_.begin(), lines_.end());
  return kept;
}

void Log::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
  dropped_ = 0;
}

void Log::setName(std::string name) {
  std::lock_guard lock(mutex_);
  name_ = std::move(name);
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
