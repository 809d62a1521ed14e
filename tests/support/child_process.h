// A program run as a child process for a test: the first line of its standard output is read (servers tell
// their address there), its standard error goes to a log file, and it is stopped when the test lets go of
// it, whatever the test's outcome.
#pragma once

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class ChildProcess {
 public:
  // `arguments` starts with the program's path. Returns once the first line is there (or the output closed).
  explicit ChildProcess(std::vector<std::string> arguments)
      : logPath_(std::filesystem::temp_directory_path() /
                 ("bubblequiz-child-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++) + ".log")) {
    int output[2];
    if (::pipe(output) != 0) {
      throw std::runtime_error("pipe");
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      // Should the test itself die, the child goes with it instead of holding its port.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(output[1], STDOUT_FILENO);
      std::FILE* log = std::fopen(logPath_.c_str(), "w");
      if (log != nullptr) {
        ::dup2(::fileno(log), STDERR_FILENO);
      }
      ::close(output[0]);
      ::close(output[1]);
      std::vector<char*> argv;
      argv.reserve(arguments.size() + 1);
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
  }

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  ~ChildProcess() {
    if (pid_ > 0 && exitStatus_ < 0) {
      stop(SIGTERM);
    }
    std::filesystem::remove(logPath_);
  }

  const std::string& firstLine() const { return firstLine_; }
  pid_t pid() const { return pid_; }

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
  int exitStatus_ = -1;
  std::string firstLine_;
};

}  // namespace testsupport
