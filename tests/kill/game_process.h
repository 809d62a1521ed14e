// One run of the game binary as a child process whose trace, and whose writes in the data folder, the test
// follows as they happen, so that a kill can fall at a chosen wall-clock moment, right after a trace event,
// or in the middle of a write.
#pragma once

#include "stored_files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace killtest {

using Clock = std::chrono::steady_clock;

// A write in a watched folder: its temporary file made (the write is under way), or renamed over its
// file (the write has landed). `file` is the name of the file written.
struct FileEvent {
  bool landed;
  std::string file;
  bool operator==(const FileEvent&) const = default;
};

// A write of a run, found in its trace: the lines to see, in this order, each holding its text (the
// setting of a key, then the write it asks for), and the name of the file it writes.
struct Aim {
  std::string name;
  std::vector<std::string> lines;
  std::string file;
};

// How a run ended: killed by us, exited by itself (with its code), or ended by another signal (a crash).
struct RunEnd {
  bool killed = false;
  int exitCode = -1;
  int signal = 0;
};

class GameProcess {
 public:
  // Starts the game with `--trace` and these arguments, watching the folders for writes (from before the
  // start, so that none is missed); standard error is dropped.
  GameProcess(const std::vector<std::string>& arguments, const std::vector<std::filesystem::path>& watched) {
    writes_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const auto& folder : watched) ::inotify_add_watch(writes_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    int output[2];
    if (writes_ < 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // A test that dies mid-run takes its game with it, as a kill would.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::dup2(output[1], STDOUT_FILENO);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDERR_FILENO);
      std::vector<std::string> all{std::string(BUBBLEQUIZ_BIN_DIR) + "/bubblequiz", "--trace"};
      all.insert(all.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      argv.reserve(all.size() + 1);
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
    if (pid_ > 0) kill();
    if (trace_ >= 0) ::close(trace_);
    if (writes_ >= 0) ::close(writes_);
  }

  bool started() const { return pid_ > 0 && trace_ >= 0; }
  Clock::time_point began() const { return began_; }
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<FileEvent>& fileEvents() const { return fileEvents_; }

  // From now on the trace is followed for the aim's lines: the aimed write comes after them.
  void aimAt(const Aim& aim) {
    aim_ = aim;
    aimLinesSeen_ = 0;
    fileEventsBeforeAim_.reset();
    for (const std::string& line : lines_) followAim(line);
  }
  bool aimReached() const { return fileEventsBeforeAim_.has_value(); }
  // A write of the aimed file is under way: its temporary is there and has not been renamed yet.
  bool aimedWriteUnderWay() const { return aimReached() && writesUnderWay(fileEvents_.size()) > 0; }
  // The aimed file was replaced after the aim's lines by the aimed write, not only by an earlier write
  // still under way then (the writer does one write at a time). The trace is read before the folder's
  // news of the same moment.
  bool aimedWriteLanded() const {
    if (!aimReached()) return false;
    auto since = fileEvents_.begin() + static_cast<std::ptrdiff_t>(*fileEventsBeforeAim_);
    return std::count(since, fileEvents_.end(), FileEvent{true, aim_.file}) > writesUnderWay(*fileEventsBeforeAim_);
  }

  // Follows the run until `reached` holds (true), or the moment has come, or the game closed its output
  // (false). Reading on keeps a chatty run from blocking on a full pipe.
  bool readUntil(const std::function<bool(const GameProcess&)>& reached, Clock::time_point moment) {
    for (;;) {
      if (reached && reached(*this)) return true;
      if (closed_) return false;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(moment - Clock::now()).count();
      if (left <= 0) return false;
      pollfd ready[] = {{trace_, POLLIN, 0}, {writes_, POLLIN, 0}};
      if (::poll(ready, 2, static_cast<int>(std::min<long long>(left, 1000))) <= 0) continue;
      if (ready[0].revents & (POLLIN | POLLHUP)) readTrace();
      if (ready[1].revents & POLLIN) readFileEvents();
    }
  }

  // Follows the whole run and waits for its end, for a run that is let finish.
  RunEnd finish(Clock::time_point giveUp) {
    readUntil(nullptr, giveUp);
    if (closed_) readFileEvents();  // the last writes land before the output closes
    return closed_ ? wait() : kill();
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

  void readTrace() {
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
      followAim(partial_);
      lines_.push_back(std::move(partial_));
      partial_.clear();
    }
  }

  // Writes of the aimed file begun and not landed among the first `events` file events.
  std::ptrdiff_t writesUnderWay(std::size_t events) const {
    auto end = fileEvents_.begin() + static_cast<std::ptrdiff_t>(events);
    return std::count(fileEvents_.begin(), end, FileEvent{false, aim_.file}) -
           std::count(fileEvents_.begin(), end, FileEvent{true, aim_.file});
  }

  void followAim(const std::string& line) {
    if (aimReached() || aim_.lines.empty() || line.find(aim_.lines[aimLinesSeen_]) == std::string::npos) return;
    if (++aimLinesSeen_ == aim_.lines.size()) fileEventsBeforeAim_ = fileEvents_.size();
  }

  void readFileEvents() {
    alignas(inotify_event) char buffer[16384];
    for (ssize_t got; (got = ::read(writes_, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        std::string name = event->len > 0 ? event->name : "";
        if (event->mask & IN_MOVED_TO)
          fileEvents_.push_back({true, name});
        else if (isTemporaryName(name))
          fileEvents_.push_back({false, fileOfTemporary(name)});
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
  }

  pid_t pid_ = -1;
  int trace_ = -1;
  int writes_ = -1;
  Clock::time_point began_;
  std::vector<std::string> lines_;
  std::string partial_;
  std::vector<FileEvent> fileEvents_;
  Aim aim_;
  std::size_t aimLinesSeen_ = 0;
  std::optional<std::size_t> fileEventsBeforeAim_;
  bool closed_ = false;
  std::optional<RunEnd> end_;
};

}  // namespace killtest
