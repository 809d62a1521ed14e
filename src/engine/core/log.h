// The diagnostics log: one line per problem with outside input (a broken download, a stored file that
// does not read), on standard error. The child never sees it. Lines may come from the settings writer's
// thread too.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Log {
 public:
  // Lines kept in memory; older ones are dropped, so that a flood of bad input cannot fill the memory.
  static constexpr std::size_t kKeptLines = 1000;

  // Every line on standard error starts with this name and a colon (the runtime gives the game's).
  void setName(std::string name);
  void warn(const std::string& line);
  // The kept tail, for tests and reports; led by a line that says how many were dropped, if any were.
  std::vector<std::string> lines() const;
  void clear();
  void setQuiet(bool quiet);

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
  std::size_t dropped_ = 0;
  std::string name_;
  bool quiet_ = false;
};

Log& log();

}  // namespace engine
