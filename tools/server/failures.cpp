#include "failures.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>

namespace server {

namespace {

// What a captive portal shows in place of the answer. It holds the word "content", as such pages do, so a
// reader that looks for that word finds it and must still refuse what follows.
constexpr const char* kPortalPage =
    "<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
    "<title>Sign in to the network</title></head>\n"
    "<body><h1>Sign in to the network</h1><p>Accept the terms to go on.</p></body></html>\n";

constexpr const char* kLocalFileUrl = "file:///etc/passwd";

// "A few bytes a second": slow enough that no answer of ours arrives within any of the game's time limits.
constexpr std::size_t kDripBytes = 2;
constexpr double kDripPauseSeconds = 0.5;

// An endless body goes out in blocks of at least this size, so that it soon passes any size cap.
constexpr std::size_t kEndlessBlockBytes = std::size_t{64} * 1024;

std::uint16_t portOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  }
  return 0;
}

// The real answer's body and type, taken out of the response so that a content provider can send it.
struct RealAnswer {
  std::shared_ptr<const std::string> body;
  std::string type;
};

RealAnswer takeAnswer(httplib::Response& response) {
  RealAnswer answer{std::make_shared<const std::string>(std::move(response.body)),
                    response.get_header_value("Content-Type")};
  response.body.clear();
  // A content provider sets the type again, and headers may repeat.
  response.headers.erase("Content-Type");
  return answer;
}

void cutShort(httplib::Response& response) {
  const RealAnswer answer = takeAnswer(response);
  response.set_content_provider(
      answer.body->size(), answer.type, [body = answer.body](std::size_t, std::size_t, httplib::DataSink& sink) {
        sink.write(body->data(), body->size() / 2);
        return false;  // the provider gives up, and the connection closes with the promised rest unsent
      });
}

void drip(httplib::Response& response, StopSignal& stop) {
  const RealAnswer answer = takeAnswer(response);
  response.set_content_provider(
      answer.body->size(), answer.type,
      [body = answer.body, &stop](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        const std::size_t count = std::min(length, kDripBytes);
        if (!sink.write(body->data() + offset, count)) {
          return false;
        }
        return count == length || !stop.waitFor(kDripPauseSeconds);
      });
}

void endless(httplib::Response& response, StopSignal& stop) {
  const RealAnswer answer = takeAnswer(response);
  auto block = std::make_shared<std::string>();
  while (block->size() < kEndlessBlockBytes) {
    block->append(answer.body->empty() ? std::string(" ") : *answer.body);
  }
  response.set_chunked_content_provider(answer.type, [block, &stop](std::size_t, httplib::DataSink& sink) {
    return !stop.raised() && sink.write(block->data(), block->size());
  });
}

}  // namespace

void StopSignal::raise() {
  {
    std::lock_guard lock(mutex_);
    raised_ = true;
  }
  changed_.notify_all();
}

bool StopSignal::raised() {
  std::lock_guard lock(mutex_);
  return raised_;
}

bool StopSignal::waitFor(double seconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return raised_; });
}

void StopSignal::waitForStop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return raised_; });
}

// httplib hands a handler no socket, so a dropped connection is found among our open descriptors by its
// two port numbers, and shut down before any byte of the answer is written.
void dropConnection(const httplib::Request& request) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int descriptor = -1;
    if (!(std::istringstream(entry.path().filename().string()) >> descriptor)) {
      continue;
    }
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
      continue;
    }
    if (portOf(local) == request.local_port && portOf(peer) == request.remote_port) {
      shutdown(descriptor, SHUT_RDWR);
      return;
    }
  }
}

void fail(const Fault& fault, const httplib::Request& request, httplib::Response& response, StopSignal& stop) {
  switch (fault.failure) {
    case Failure::None:
      return;
    case Failure::Status:
      response.status = fault.failStatus;
      response.set_content("forced failure\n", "text/plain");
      return;
    case Failure::Drop:
      return dropConnection(request);
    case Failure::Html:
      response.status = 200;
      response.set_content(kPortalPage, "text/html; charset=utf-8");
      return;
    case Failure::Cut:
      return cutShort(response);
    case Failure::Drip:
      return drip(response, stop);
    case Failure::Endless:
      return endless(response, stop);
    case Failure::RedirectLoop:
    case Failure::RedirectFile:
      // No real answer goes with the redirect, so a client that does not follow it gets nothing usable.
      response.set_content("moved\n", "text/plain");
      return response.set_redirect(fault.failure == Failure::RedirectLoop ? request.target : kLocalFileUrl);
    case Failure::Hang:
      stop.waitForStop();
      // Even now the real answer must not go out.
      return dropConnection(request);
  }
}

}  // namespace server
