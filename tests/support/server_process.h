// Runs the built local server as a child process on a free loopback port, for the tests that talk to it.
#pragma once

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace tools_test {

class ServerProcess {
 public:
  // Starts the server with these options plus "--port 0", and waits for the line that names its port.
  explicit ServerProcess(const std::vector<std::string>& options)
      : logPath_(std::filesystem::temp_directory_path() / ("bubblequiz-server-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++) + ".log")) {
    int output[2];
    if (::pipe(output) != 0) {
      throw std::runtime_error("pipe");
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(output[1], STDOUT_FILENO);
      std::FILE* log = std::fopen(logPath_.c_str(), "w");
      if (log != nullptr) {
        ::dup2(::fileno(log), STDERR_FILENO);
      }
      ::close(output[0]);
      ::close(output[1]);
      std::vector<std::string> arguments{binary(), "--port", "0"};
      arguments.insert(arguments.end(), options.begin(), options.end());
      std::vector<char*> argv;
      for (auto& argument : arguments) {
        argv.push_back(argument.data());
      }
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(output[1]);
    firstLine_ = readLine(output[0]);
    ::close(output[0]);
    const std::string prefix = "listening 127.0.0.1:";
    if (firstLine_.rfind(prefix, 0) == 0) {
      port_ = std::stoi(firstLine_.substr(prefix.size()));
    }
  }

  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  ~ServerProcess() {
    if (pid_ > 0 && exitStatus_ < 0) {
      stop(SIGTERM);
    }
    std::filesystem::remove(logPath_);
  }

  bool listening() const { return port_ > 0; }
  int port() const { return port_; }
  const std::string& firstLine() const { return firstLine_; }

  httplib::Client client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client;
  }

  // Sends the signal and waits for the exit; the exit code, or 128 + signal when it was killed.
  int stop(int signal) {
    ::kill(pid_, signal);
    return waitForExit();
  }

  int waitForExit() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exitStatus_;
  }

  std::string log() const {
    std::ifstream file(logPath_);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

 private:
  static std::string binary() { return std::string(BUBBLEQUIZ_BIN_DIR) + "/bubblequiz-server"; }

  static int& counter() {
    static int count = 0;
    return count;
  }

  static std::string readLine(int descriptor) {
    std::string line;
    char c = 0;
    while (::read(descriptor, &c, 1) == 1 && c != '\n') {
      line += c;
    }
    return line;
  }

  std::filesystem::path logPath_;
  pid_t pid_ = -1;
  int port_ = -1;
  int exitStatus_ = -1;
  std::string firstLine_;
};

}  // namespace tools_test
