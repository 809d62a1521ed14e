// Web requests over http, https and local file URLs, run in the background of the main thread (by libcurl
// on a desktop, web_curl.cpp; by the browser's fetch in a browser, browser_fetch.cpp): the game starts a
// request, polls the Web once a frame and looks at the request when it is done.
//
// Rules every request follows: TLS certificates are verified; an HTTP status of 400 or above is an error;
// a transfer that has not finished within the time limit fails as timed out; an answer above the size
// cap fails as soon as the cap is passed; a failed request keeps no body. "file:///path" and
// "file:////path" (the Android form) read the same local file, and complete at the next poll. A browser
// sends its own user agent and follows redirects itself.
#pragma once

#include "engine/core/sequence.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct WebSettings {
  double timeoutSeconds = 10;
  std::size_t maxAnswerBytes = std::size_t{32} << 20;
  std::string userAgent = {};  // none is sent when empty
};

class Web;

class WebRequest {
 public:
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  // Releasing a request cancels its transfer at once; one released before it was done leaves a log line.
  ~WebRequest();

  bool isDone() const { return done_; }
  bool failed() const { return done_ && !error_.empty(); }
  const std::string& url() const { return url_; }
  // The body as received; empty after a failure.
  const std::string& text() const { return body_; }
  const std::string& bytes() const { return body_; }
  // Empty when the request succeeded or is still running.
  const std::string& error() const { return error_; }
  // The HTTP status; 0 for file URLs and for transfers that got no answer.
  long status() const { return status_; }
  std::size_t bytesReceived() const { return body_.size(); }

 private:
  friend class Web;
  WebRequest(Web* web, std::string url) : web_(web), url_(std::move(url)) {}
  // libcurl's body callback.
  static std::size_t receive(char* data, std::size_t size, std::size_t count, void* request);

  Web* web_;  // null once the request is done, so nothing points back into a Web that is gone
  std::string url_;
  std::string body_;
  std::string error_;
  long status_ = 0;
  bool done_ = false;

  // For a transfer (libcurl's easy handle, or the browser's fetch): its handle, its error text, the time
  // it started and its limits.
  void* transfer_ = nullptr;
  std::array<char, 256> transferError_{};
  std::size_t maxBytes_ = 0;
  double timeoutSeconds_ = 0;
  double startedAt_ = 0;
  bool tooLarge_ = false;
  // A browser's transfer that ended, waiting for the next poll: whether it succeeded.
  std::optional<bool> ended_;
  // For a request answered at the next poll without a transfer: a file to read, or why it was refused.
  std::filesystem::path localFile_;
  std::string refusal_;
};

class Web {
 public:
  explicit Web(WebSettings settings = {});
  Web(const Web&) = delete;
  Web& operator=(const Web&) = delete;
  // Requests still running end as failed.
  ~Web();

  [[nodiscard]] std::unique_ptr<WebRequest> get(const std::string& url);
  // With a time limit of its own, for a caller that would rather go on without the answer than wait the
  // usual limit; the shorter of the two holds.
  [[nodiscard]] std::unique_ptr<WebRequest> get(const std::string& url, double timeoutSeconds);

  // Advances every transfer without waiting, and finishes those that are done.
  void poll();
  // Requests started and not yet done.
  std::size_t inFlight() const { return running_.size(); }

 private:
  friend class WebRequest;
  enum class Outcome { Ok, Error, Timeout };

  // The transport (web_curl.cpp or browser_fetch.cpp): opening and closing it, starting a transfer (which
  // sets the request's refusal when it cannot), advancing and finishing transfers, stopping one.
  void openTransport();
  void closeTransport();
  void startTransfer(WebRequest& request);
  void pollTransfers();
  void stopTransfer(WebRequest& request);

  void finishLocal(WebRequest& request);
  void complete(WebRequest& request, Outcome outcome, std::string error);
  // The failures every transport reports in the same words.
  void failTimedOut(WebRequest& request);
  void failTooLarge(WebRequest& request);
  void failStatus(WebRequest& request);
  // Takes a request out of the running set and frees its transfer.
  void detach(WebRequest& request);

  WebSettings settings_;
  void* transport_ = nullptr;
  std::vector<WebRequest*> running_;
};

// For timed sequences: `co_await untilDone(*request);`
inline WaitUntil untilDone(const WebRequest& request) {
  return until([&request] { return request.isDone(); });
}

}  // namespace engine
