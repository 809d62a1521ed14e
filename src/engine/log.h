// The diagnostics log: one line per problem with outside input (a broken download, a stored file that
// does not read), on standard error. The child never sees it. Lines may come from the settings writer's
// thread too.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Log {
 public:
  void warn(const std::string& line);
  // Tests look at what was logged.
  std::vector<std::string> lines() const;
  void clear();
  void setQuiet(bool quiet);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  bool quiet_ = false;
};

Log& log();

}  // namespace engine
