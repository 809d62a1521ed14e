// The diagnostics log: one line per problem with outside input (a broken download, a stored file that
// does not read), on standard error. The child never sees it.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Log {
 public:
  void warn(const std::string& line);
  // Tests look at what was logged.
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  void setQuiet(bool quiet) { quiet_ = quiet; }

 private:
  std::vector<std::string> lines_;
  bool quiet_ = false;
};

Log& log();

}  // namespace engine
