#include "bounded_server.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// Waits go in slices, so that a stop of the server is seen within one.
constexpr auto kWaitSlice = std::chrono::milliseconds(100);

// Body bytes a request may bring: every answer of ours is to a GET.
constexpr std::size_t kBodyBytes = std::size_t{64} * 1024;

enum class Wait { Ready, TimedOut, Stopped };

Clock::time_point after(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::string secondsText(double seconds) {
  std::string text = std::to_string(seconds);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text + " s";
}

// "ADDRESS:PORT" of the peer, or of this end.
std::string endOf(socket_t socket, bool peer, int& port) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  auto* named = reinterpret_cast<sockaddr*>(&address);
  if ((peer ? getpeername(socket, named, &size) : getsockname(socket, named, &size)) != 0) return "";
  std::array<char, NI_MAXHOST> host{};
  std::array<char, NI_MAXSERV> service{};
  if (getnameinfo(named, size, host.data(), host.size(), service.data(), service.size(),
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "";
  port = std::atoi(service.data());
  return host.data();
}

// A connection's socket read through a buffer that counts the head of the request being read and holds
// every read to the request's deadline.
class BoundedStream : public httplib::Stream {
 public:
  BoundedStream(socket_t socket, const ConnectionLimits& limits, time_t writeSeconds, std::function<bool()> stopped)
      : socket_(socket),
        limits_(limits),
        writeSeconds_(static_cast<double>(writeSeconds)),
        stopped_(std::move(stopped)) {}

  // Whether the next request's first byte came before `until`.
  bool waitForRequest(Clock::time_point until) const { return buffered() || wait(POLLIN, until) == Wait::Ready; }

  // A request begins: its head is counted from nothing, and all of it must be read by `deadline`.
  void beginRequest(Clock::time_point deadline) {
    deadline_ = deadline;
    inHead_ = true;
    headBytes_ = headLines_ = lineBytes_ = 0;
  }

  // Why the request was cut short, or "" when it was not.
  const std::string& refusal() const { return refusal_; }

  bool is_readable() const override { return buffered() || wait(POLLIN, deadline_) == Wait::Ready; }
  bool is_writable() const override { return wait(POLLOUT, after(writeSeconds_)) == Wait::Ready; }

  ssize_t read(char* data, size_t size) override {
    if (!refusal_.empty()) return -1;
    if (inHead_ && headBytes_ >= limits_.headBytes)
      return refuse("its request's head passed " + std::to_string(limits_.headBytes) + " bytes");
    if (inHead_ && headLines_ > limits_.headerLines + 1)
      return refuse("its request had more than " + std::to_string(limits_.headerLines) + " header lines");
    if (begin_ == end_) {
      const Wait waited = wait(POLLIN, deadline_);
      if (waited == Wait::TimedOut)
        return refuse("its request was not in within " + secondsText(limits_.requestSeconds));
      if (waited == Wait::Stopped) return -1;
      const ssize_t received = recv(socket_, buffer_.data(), buffer_.size(), 0);
      if (received <= 0) return received;
      begin_ = 0;
      end_ = static_cast<std::size_t>(received);
    }
    std::size_t count = std::min(size, end_ - begin_);
    if (inHead_) count = std::min(count, limits_.headBytes - headBytes_);
    std::memcpy(data, buffer_.data() + begin_, count);
    for (std::size_t i = 0; i < count && inHead_; ++i) countHeadByte(data[i]);
    begin_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* data, size_t size) override {
    if (wait(POLLOUT, after(writeSeconds_)) != Wait::Ready) return -1;
    return send(socket_, data, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = endOf(socket_, true, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { ip = endOf(socket_, false, port); }
  socket_t socket() const override { return socket_; }

 private:
  bool buffered() const { return begin_ < end_; }

  Wait wait(short events, Clock::time_point until) const {
    for (;;) {
      if (stopped_()) return Wait::Stopped;
      const auto left = until - Clock::now();
      if (left <= Clock::duration::zero()) return Wait::TimedOut;
      pollfd watched{socket_, events, 0};
      const auto slice =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::min<Clock::duration>(left, kWaitSlice));
      // A hang-up or an error counts as ready: the read or write that follows finds it out.
      if (poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(1, slice.count()))) > 0) return Wait::Ready;
    }
  }

  // The head ends at its first empty line, "\r\n".
  void countHeadByte(char byte) {
    ++headBytes_;
    if (byte != '\n') {
      lastByte_ = byte;
      ++lineBytes_;
      return;
    }
    if (lineBytes_ == 1 && lastByte_ == '\r') {
      inHead_ = false;
      return;
    }
    ++headLines_;
    lineBytes_ = 0;
  }

  ssize_t refuse(std::string why) {
    refusal_ = std::move(why);
    return -1;
  }

  socket_t socket_;
  const ConnectionLimits& limits_;
  double writeSeconds_;
  std::function<bool()> stopped_;
  std::array<char, 4096> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  Clock::time_point deadline_;
  bool inHead_ = false;
  std::size_t headBytes_ = 0;
  std::size_t headLines_ = 0;
  std::size_t lineBytes_ = 0;
  char lastByte_ = 0;
  std::string refusal_;
};

}  // namespace

BoundedServer::BoundedServer(ConnectionLimits limits, LogLine log) : limits_(limits), log_(std::move(log)) {
  new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  set_payload_max_length(kBodyBytes);
}

bool BoundedServer::process_and_close_socket(socket_t socket) {
  const auto stopped = [this] { return svr_sock_ == INVALID_SOCKET; };
  BoundedStream stream(socket, limits_, write_timeout_sec_, stopped);
  const auto closing = [&](const std::string& why) {
    int port = 0;
    const std::string peer = endOf(socket, true, port);
    log_("closed the connection from " + peer + ":" + std::to_string(port) + ": " + why);
  };
  bool served = false;
  for (std::size_t count = 0; count < keep_alive_max_count_ && !stopped(); ++count) {
    const Clock::time_point deadline = after(limits_.requestSeconds);
    if (!stream.waitForRequest(count == 0 ? deadline : after(static_cast<double>(keep_alive_timeout_sec_)))) {
      if (count == 0 && !stopped()) closing("no request within " + secondsText(limits_.requestSeconds));
      break;
    }
    // The first request's time runs from the connection; a later one's from its first byte.
    stream.beginRequest(count == 0 ? deadline : after(limits_.requestSeconds));
    bool closed = false;
    served = process_request(stream, count + 1 == keep_alive_max_count_, closed, nullptr);
    if (!stream.refusal().empty()) {
      closing(stream.refusal());
      break;
    }
    if (!served || closed) break;
  }
  shutdown(socket, SHUT_RDWR);
  close(socket);
  return served;
}

}  // namespace server
