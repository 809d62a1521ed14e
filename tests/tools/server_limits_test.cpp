// What one client may take of the local server: slow clients leave room for the others, a request's head
// is bounded in size and in lines, a client that sends nothing is closed with a log line, and one that
// takes a moment before it asks is still answered. Clients here speak raw TCP, to be as slow or as
// flooding as the cases want.
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using tools_test::ServerProcess;

const std::string kVersionRequest = "GET /VESKO001_Zubrik_JSON/GetVersion HTTP/1.1\r\nHost: 127.0.0.1\r\n";

// One connection, written and read as bytes; reads give up after `patience` seconds.
class RawClient {
 public:
  RawClient(int port, double patience) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    timeval wait{static_cast<time_t>(patience),
                 static_cast<suseconds_t>((patience - static_cast<int>(patience)) * 1e6)};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  ~RawClient() { ::close(socket_); }

  bool connected() const { return connected_; }

  // False once the server has closed the connection (or stopped taking bytes within the patience).
  bool send(const std::string& bytes) const {
    return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  // What came until the server closed the connection or the patience ran out, and which of the two.
  struct Reading {
    std::string bytes;
    bool closed = false;
  };
  Reading readToTheEnd() const {
    Reading reading;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
      if (got <= 0) {
        reading.closed = got == 0 || errno == ECONNRESET;
        return reading;
      }
      reading.bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }

 private:
  int socket_;
  bool connected_ = false;
};

std::size_t residentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6));
  return 0;
}

bool answeredOk(const std::string& bytes) { return bytes.starts_with("HTTP/1.1 200"); }

// Slow clients, each on a connection of its own, that send a request's head a byte at a time, a byte every
// fifth of a second, for as long as the test lasts or the server lets them.
class SlowClients {
 public:
  SlowClients(const ServerProcess& server, int count) {
    for (int i = 0; i < count; ++i) {
      clients_.push_back(std::make_unique<RawClient>(server.port(), 60));
      EXPECT_TRUE(clients_.back()->connected());
      EXPECT_TRUE(clients_.back()->send("GET /VESKO001_Zubrik_JSON/GetVersion HTTP/1.1\r\nX-Slow: "));
    }
    trickle_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!stopped_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; }))
        for (const auto& client : clients_) client->send("a");
    });
  }
  SlowClients(const SlowClients&) = delete;
  SlowClients& operator=(const SlowClients&) = delete;
  ~SlowClients() { stopTrickling(); }

  void stopTrickling() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    stopped_.notify_all();
    if (trickle_.joinable()) trickle_.join();
  }
  const std::vector<std::unique_ptr<RawClient>>& clients() const { return clients_; }

 private:
  std::vector<std::unique_ptr<RawClient>> clients_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread trickle_;
};

TEST(ServerLimits, SlowClientsLeaveRoomForAnother) {
  ServerProcess server({});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  // More than httplib's own pool of workers (one fewer than the processors, at least eight), which such
  // clients used to hold all of.
  SlowClients slow(server, std::max(16, static_cast<int>(std::thread::hardware_concurrency()) + 2));
  auto client = server.client();
  client.set_read_timeout(5);  // the slow clients go on for longer, and the request time limit is 10 s
  const auto answer = client.Get("/VESKO001_Zubrik_JSON/GetVersion");
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  EXPECT_EQ(answer->status, 200);
}

TEST(ServerLimits, MoreSlowClientsThanWorkersWaitTheirTurnAndAreClosed) {
  ServerProcess server({"--request-seconds", "1"});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  SlowClients slow(server, 80);
  auto client = server.client();
  client.set_read_timeout(60);
  const auto answer = client.Get("/VESKO001_Zubrik_JSON/GetVersion");
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  EXPECT_EQ(answer->status, 200);
  slow.stopTrickling();
  for (const auto& one : slow.clients()) {
    const RawClient::Reading reading = one->readToTheEnd();
    EXPECT_TRUE(reading.closed);
    EXPECT_FALSE(answeredOk(reading.bytes)) << reading.bytes;
  }
  EXPECT_NE(server.log().find("its request was not in within 1 s"), std::string::npos) << server.log();
}

TEST(ServerLimits, ARequestSentAMomentAfterConnectingIsAnswered) {
  ServerProcess server({});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  RawClient late(server.port(), 30);
  ASSERT_TRUE(late.connected());
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(late.send(kVersionRequest + "Connection: close\r\n\r\n"));
  const RawClient::Reading reading = late.readToTheEnd();
  EXPECT_TRUE(answeredOk(reading.bytes)) << reading.bytes;
  EXPECT_NE(reading.bytes.find("currentVersion"), std::string::npos) << reading.bytes;
}

TEST(ServerLimits, AClientThatSendsNothingIsClosedWithALogLine) {
  ServerProcess server({"--request-seconds", "1"});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  RawClient silent(server.port(), 30);
  ASSERT_TRUE(silent.connected());
  const RawClient::Reading reading = silent.readToTheEnd();
  EXPECT_TRUE(reading.closed);
  EXPECT_EQ(reading.bytes, "");
  EXPECT_NE(server.log().find("no request within 1 s"), std::string::npos) << server.log();
}

// Header lines up to the bound are a request like any other; one more is refused and the connection closed.
TEST(ServerLimits, HeaderLinesAreCounted) {
  ServerProcess server({});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  const struct {
    int extraLines;
    bool answered;
  } cases[] = {{98, true}, {99, false}, {400, false}};  // beside Host and Connection
  for (const auto& [extraLines, answered] : cases) {
    RawClient client(server.port(), 30);
    std::string request = kVersionRequest + "Connection: close\r\n";
    for (int i = 0; i < extraLines; ++i) request += "X-Line-" + std::to_string(i) + ": x\r\n";
    ASSERT_TRUE(client.send(request + "\r\n"));
    const RawClient::Reading reading = client.readToTheEnd();
    EXPECT_EQ(answeredOk(reading.bytes), answered) << extraLines << ": " << reading.bytes.substr(0, 40);
    EXPECT_TRUE(reading.closed) << extraLines;
  }
  EXPECT_NE(server.log().find("more than 100 header lines"), std::string::npos) << server.log();
}

// A client that streams headers without end, as many lines or as one endless line: the server cuts it off
// after a bounded number of bytes and stays small, and answers others all the while.
TEST(ServerLimits, AHeaderFloodIsCutOffAndTheServerStaysSmall) {
  ServerProcess server({});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  const std::size_t before = residentKilobytes(server.pid());
  const std::string lines = [] {
    std::string block;
    while (block.size() < std::size_t{64} * 1024) block += "X-Flood: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
    return block;
  }();
  const std::string endlessLine(std::size_t{64} * 1024, 'a');
  for (const std::string& block : {lines, endlessLine}) {
    RawClient flood(server.port(), 30);
    ASSERT_TRUE(flood.send(kVersionRequest + "X-Start: "));
    // Loopback's socket buffers hold a few megabytes that the server never reads; far past them is a
    // server that goes on reading.
    std::size_t sent = 0;
    while (sent < (std::size_t{256} << 20) && flood.send(block)) sent += block.size();
    EXPECT_LT(sent, std::size_t{256} << 20) << "the server went on reading the headers";
    const auto answer = server.client().Get("/VESKO001_Zubrik_JSON/GetVersion");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
  }
  EXPECT_LT(residentKilobytes(server.pid()), before + std::size_t{32} * 1024) << before;
  EXPECT_NE(server.log().find("head passed 32768 bytes"), std::string::npos) << server.log();
}

}  // namespace
