// One run of the game binary as a child process whose trace the test reads as it comes, so that a kill can
// fall at a chosen wall-clock moment or right after a chosen trace event.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace killtest {

using Clock = std::chrono::steady_clock;

// A moment of a run: the trace lines to see, in this order, each holding its text (the setting of a key,
// then the write it asks for). A kill aimed at it falls just after the last one.
struct Aim {
  std::string name;
  std::vector<std::string> lines;
};

// How a run ended: killed by us, exited by itself (with its code), or ended by another signal (a crash).
struct RunEnd {
  bool killed = false;
  int exitCode = -1;
  int signal = 0;
};

class GameProcess {
 public:
  // Starts the game with `--trace` and these arguments; standard error is dropped.
  explicit GameProcess(const std::vector<std::string>& arguments) {
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(output[1], STDOUT_FILENO);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDERR_FILENO);
      std::vector<std::string> all{std::string(BUBBLEQUIZ_BIN_DIR) + "/bubblequiz", "--trace"};
      all.insert(all.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& argument : all) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(output[1]);
    trace_ = output[0];
    began_ = Clock::now();
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;
  ~GameProcess() {
    if (!end_) kill();
    if (trace_ >= 0) ::close(trace_);
  }

  bool started() const { return pid_ > 0 && trace_ >= 0; }
  Clock::time_point began() const { return began_; }
  const std::vector<std::string>& lines() const { return lines_; }

  // Reads the trace until the aim's lines have all been seen (true), or the moment has come, or the game
  // closed its output (false). Reading on keeps a chatty run from blocking on a full pipe.
  bool readUntil(const std::optional<Aim>& aim, Clock::time_point moment) {
    std::size_t seen = 0;
    for (;;) {
      for (; scanned_ < lines_.size(); ++scanned_)
        if (aim && lines_[scanned_].find(aim->lines[seen]) != std::string::npos && ++seen == aim->lines.size()) {
          ++scanned_;
          return true;
        }
      if (closed_) return false;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(moment - Clock::now()).count();
      if (left <= 0) return false;
      pollfd ready{trace_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 1000))) > 0) readSome();
    }
  }

  // Reads the whole trace and waits for the end, for a run that is let finish.
  RunEnd finish(Clock::time_point giveUp) {
    readUntil(std::nullopt, giveUp);
    if (!closed_) return kill();
    return wait();
  }

  // Kills the game now, unless it has ended by itself already.
  RunEnd kill() {
    if (end_) return *end_;
    ::kill(pid_, SIGKILL);
    return wait();
  }

 private:
  RunEnd wait() {
    if (end_) return *end_;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    RunEnd end;
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
      end.signal = WTERMSIG(status);
      end.killed = end.signal == SIGKILL;
    }
    end_ = end;
    return end;
  }

  void readSome() {
    char buffer[65536];
    ssize_t got = ::read(trace_, buffer, sizeof buffer);
    if (got <= 0) {
      closed_ = true;
      return;
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] != '\n') {
        partial_ += buffer[i];
        continue;
      }
      lines_.push_back(std::move(partial_));
      partial_.clear();
    }
  }

  pid_t pid_ = -1;
  int trace_ = -1;
  Clock::time_point began_;
  std::vector<std::string> lines_;
  std::size_t scanned_ = 0;
  std::string partial_;
  bool closed_ = false;
  std::optional<RunEnd> end_;
};

}  // namespace killtest
