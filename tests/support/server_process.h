// Runs the built local server as a child process on a free loopback port, for the tests that talk to it.
#pragma once

#include "support/child_process.h"

#include <httplib.h>

#include <string>
#include <vector>

namespace tools_test {

class ServerProcess {
 public:
  // Starts the server with these options plus "--port 0", and waits for the line that names its port.
  explicit ServerProcess(const std::vector<std::string>& options) : child_(arguments(options)) {
    const std::string prefix = "listening 127.0.0.1:";
    if (firstLine().rfind(prefix, 0) == 0) {
      port_ = std::stoi(firstLine().substr(prefix.size()));
    }
  }

  bool listening() const { return port_ > 0; }
  int port() const { return port_; }
  const std::string& firstLine() const { return child_.firstLine(); }
  pid_t pid() const { return child_.pid(); }

  httplib::Client client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client;
  }

  // Sends the signal and waits for the exit; the exit code, or 128 + signal when it was killed.
  int stop(int signal) { return child_.stop(signal); }
  int waitForExit() { return child_.waitForExit(); }
  std::string log() const { return child_.log(); }

 private:
  static std::vector<std::string> arguments(const std::vector<std::string>& options) {
    std::vector<std::string> all{std::string(BUBBLEQUIZ_BIN_DIR) + "/bubblequiz-server", "--port", "0"};
    all.insert(all.end(), options.begin(), options.end());
    return all;
  }

  testsupport::ChildProcess child_;
  int port_ = -1;
};

}  // namespace tools_test
