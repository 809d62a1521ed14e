// httplib's server with bounds on what one client may take: the size of a request's head, its number of
// header lines, and the time to send it. httplib 0.11 bounds a header line only once it has read all of
// it, and not their number, so one client streaming headers grew the server without end; and a client
// that sent nothing held a worker until it went. Here each connection is read through a stream that
// counts the head and keeps the clock, and the workers outnumber the slow clients a test can muster.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <string>

namespace server {

struct ConnectionLimits {
  std::size_t headBytes = std::size_t{32} * 1024;  // the request line and the headers together
  std::size_t headerLines = 100;
  // From connecting, or from the first byte of a kept-alive connection's next request, to the end of the
  // request. A client that sends nothing in that time is closed with a log line.
  double requestSeconds = 10;
};

// Connections wait in the pool's queue once every worker is busy; each is held at most for its
// requests' time limits, so the queue always moves.
inline constexpr std::size_t kWorkers = 64;

class BoundedServer : public httplib::Server {
 public:
  using LogLine = std::function<void(const std::string&)>;

  BoundedServer(ConnectionLimits limits, LogLine log);

 private:
  // httplib's own serves kept-alive requests on a socket; this one does the same through the bounded
  // stream, and says why it closed a connection early.
  bool process_and_close_socket(socket_t socket) override;

  ConnectionLimits limits_;
  LogLine log_;
};

}  // namespace server
