/*
 * Runs GET requests that the caller owns while running_ keeps plain pointers to the unfinished
 * ones. get() sorts a URL by its scheme: http and https start a transfer at once, while a local
 * path or a refusal is only noted and gets its result in the next poll(). Finishing goes through
 * complete(), which takes the request off the list before setting its result; a request destroyed
 * earlier takes itself off through detach().
 */
#include "engine/io/web.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/io/files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace engine {
namespace {

std::string lowerCase(std::string_view text) {
  std::string out(text);
  // The unsigned char matters: std::tolower is undefined for negative values, which a plain char
  // above 0x7f may have.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string schemeOf(std::string_view url) {
  const std::size_t end = url.find("://");
  return end == std::string_view::npos ? std::string() : lowerCase(url.substr(0, end));
}

// "file:///a/b" and Android's "file:////a/b" both name /a/b. The path is taken as it stands, without
// percent-decoding, because local URLs are made by joining "file://" and a path.
std::optional<std::filesystem::path> localPath(std::string_view url) {
  const std::string_view afterColon = url.substr(url.find(':') + 1);
  const std::size_t slashes = afterColon.find_first_not_of('/');
  if (slashes != 3 && slashes != 4) return std::nullopt;
  return std::filesystem::path("/").concat(afterColon.substr(slashes));
}

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", value);
  return text;
}

}  // namespace

WebRequest::~WebRequest() {
  // complete() clears web_, so a finished request no longer touches the service, which may be
  // gone.
  if (!web_) return;
  // The caller stopped waiting (its screen went, or it had waited long enough): without this line a server
  // that never answers would leave no trace in the log.
  log().warn("request " + url_ + " given up unfinished after " + std::to_string(body_.size()) + " bytes");
  web_->detach(*this);
}

Web::Web(WebSettings settings) : settings_(std::move(settings)) { openTransport(); }

// Each complete() shortens running_, which ends the loop; the transport closes last because
// detach() may still have transfers to stop.
Web::~Web() {
  while (!running_.empty()) complete(*running_.front(), Outcome::Error, "the web service was shut down");
  closeTransport();
}

std::unique_ptr<WebRequest> Web::get(const std::string& url) { return get(url, settings_.timeoutSeconds); }

std::unique_ptr<WebRequest> Web::get(const std::string& url, double timeoutSeconds) {
  std::unique_ptr<WebRequest> request(new WebRequest(this, url));
  // A caller can shorten the wait but not extend it past the settings' limit.
  request->timeoutSeconds_ = std::min(timeoutSeconds, settings_.timeoutSeconds);
  request->maxBytes_ = settings_.maxAnswerBytes;
  const std::string scheme = schemeOf(url);
  if (scheme == "http" || scheme == "https") {
    startTransfer(*request);
  } else if (scheme != "file") {
    request->refusal_ = "unsupported URL scheme";
  } else if (const std::optional<std::filesystem::path> path = localPath(url)) {
    request->localFile_ = *path;
  } else {
    request->refusal_ = "a file URL needs three or four slashes";
  }
  running_.push_back(request.get());
  return request;
}

void Web::poll() {
  // Requests without a transfer were made before this poll; finish them first.
  std::vector<WebRequest*> local;
  // Gathered first because finishLocal() erases from running_, which would upset this loop.
  for (WebRequest* request : running_) {
    if (!request->transfer_) local.push_back(request);
  }
  for (WebRequest* request : local) finishLocal(*request);
  pollTransfers();
}

void Web::finishLocal(WebRequest& request) {
  if (!request.refusal_.empty()) return complete(request, Outcome::Error, request.refusal_);
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(request.localFile_, sizeError);
  // Checked before reading, so an oversized file is not loaded; if its size is unknown, the read
  // decides.
  if (!sizeError && size > settings_.maxAnswerBytes) {
    return complete(request, Outcome::Error, "file larger than " + std::to_string(settings_.maxAnswerBytes) + " bytes");
  }
  std::optional<std::string> bytes = Files::readAllBytes(request.localFile_);
  if (!bytes) return complete(request, Outcome::Error, "no readable file at " + request.localFile_.string());
  request.body_ = std::move(*bytes);
  complete(request, Outcome::Ok, "");
}

void Web::failTimedOut(WebRequest& request) {
  complete(request, Outcome::Timeout, "no answer within " + seconds(request.timeoutSeconds_));
}

void Web::failTooLarge(WebRequest& request) {
  complete(request, Outcome::Error, "answer larger than " + std::to_string(settings_.maxAnswerBytes) + " bytes");
}

void Web::failStatus(WebRequest& request) {
  complete(request, Outcome::Error, "HTTP status " + std::to_string(request.status_));
}

void Web::complete(WebRequest& request, Outcome outcome, std::string error) {
  detach(request);
  request.web_ = nullptr;
  request.done_ = true;
  request.error_ = std::move(error);
  if (outcome != Outcome::Ok) {
    request.body_.clear();
    log().warn("request " + request.url_ + " failed: " + request.error_);
  }
  // Indexed by the outcome's value, so the names must keep the order of its enumerators.
  static constexpr const char* outcomeNames[] = {"ok", "error", "timeout"};
  trace().event("request", {{"url", request.url_},
                            {"outcome", outcomeNames[static_cast<int>(outcome)]},
                            {"status", request.status_},
                            {"bytes", request.bytesReceived()}});
}

void Web::detach(WebRequest& request) {
  if (request.transfer_) {
    stopTransfer(request);
    request.transfer_ = nullptr;
  }
  // The request must still be listed, since erasing end() is undefined; clearing web_ in
  // complete() prevents a second call from the destructor.
  running_.erase(std::find(running_.begin(), running_.end(), &request));
}

}  // namespace engine
