/*
 * Downloads over HTTP and HTTPS through one libcurl multi handle, and passes file URLs and refused
 * requests through the same queue. get() hands the caller a request and keeps only a raw pointer
 * to it in running_. The outcome arrives in a later poll(), or when the Web object is destroyed.
 * Both end in complete(), which takes the request off the queue and clears its web_, so that its
 * destructor has nothing left to undo. A request destroyed before that detaches itself, which
 * keeps running_ free of dangling pointers.
 */
#include "engine/web.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/trace.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string_view>

namespace engine {
namespace {

static_assert(CURL_ERROR_SIZE <= 256, "WebRequest's error buffer is too small for libcurl");

CURL* easy(void* transfer) { return static_cast<CURL*>(transfer); }
CURLM* multi(void* handle) { return static_cast<CURLM*>(handle); }

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 may be.
std::string lowerCase(std::string_view text) {
  std::string out(text);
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

// 2.5 s gives 2500, while 0.0004 s would round to 0 and is raised to 1 ms, as is a negative limit.
long timeoutMilliseconds(double seconds) {
  // libcurl reads 0 as "no limit"; a limit is always wanted.
  return std::max(1L, std::lround(seconds * 1000));
}

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", value);
  return text;
}

}  // namespace

WebRequest::~WebRequest() {
  if (!web_) return;
  // The caller stopped waiting (its screen went, or it had waited long enough): without this line a server
  // that never answers would leave no trace in the log.
  log().warn("request " + url_ + " given up unfinished after " + std::to_string(body_.size()) + " bytes");
  // Without this libcurl would go on writing into the body and error buffer of a destroyed
  // request.
  web_->detach(*this);
}

// Called by libcurl for each piece of the body, from within curl_multi_perform in poll().
std::size_t WebRequest::receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto& request = *static_cast<WebRequest*>(user);
  const std::size_t length = size * count;
  // Subtracting instead of adding the lengths avoids overflow, and cannot wrap because the body
  // never grows past maxBytes_. With a limit of 1000 and 900 bytes held, a piece of 100 fits and
  // one of 101 aborts.
  if (length > request.maxBytes_ - request.body_.size()) {
    // The abort reaches finishTransfer as a plain write error; this flag is what lets it name the
    // size as the cause.
    request.tooLarge_ = true;
    return 0;  // any short count aborts the transfer
  }
  request.body_.append(data, length);
  return length;
}

Web::Web(WebSettings settings) : settings_(std::move(settings)) {
  static std::once_flag initialised;
  // libcurl's global set-up belongs to the process, so further Web objects must not repeat it.
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
}

// Each complete() removes the front request, so the loop ends. It has to run before the multi
// handle is freed, because detach() still uses that handle, and it leaves requests that outlive
// this object with a null web_.
Web::~Web() {
  while (!running_.empty()) complete(*running_.front(), Outcome::Error, "the web service was shut down");
  curl_multi_cleanup(multi(multi_));
}

std::unique_ptr<WebRequest> Web::get(const std::string& url) { return get(url, settings_.timeoutSeconds); }

std::unique_ptr<WebRequest> Web::get(const std::string& url, double timeoutSeconds) {
  std::unique_ptr<WebRequest> request(new WebRequest(this, url));
  // A caller can shorten the configured limit but not extend it: with 30 s configured, 10 stays 10
  // and 60 becomes 30.
  request->timeoutSeconds_ = std::min(timeoutSeconds, settings_.timeoutSeconds);
  const std::string scheme = schemeOf(url);
  if (scheme == "http" || scheme == "https") {
    startTransfer(*request);
  } else if (scheme != "file") {
    // A refusal is not reported here: transfer_ stays null, so the next poll() finishes the
    // request with this text, and callers handle it like any other failure.
    request->refusal_ = "unsupported URL scheme";
  } else if (const std::optional<std::filesystem::path> path = localPath(url)) {
    request->localFile_ = *path;
  } else {
    request->refusal_ = "a file URL needs three or four slashes";
  }
  running_.push_back(request.get());
  return request;
}

void Web::startTransfer(WebRequest& request) {
  CURL* handle = curl_easy_init();
  if (!handle) {
    request.refusal_ = "could not start a transfer";
    return;
  }
  const bool secure = schemeOf(request.url_) == "https";
  request.maxBytes_ = settings_.maxAnswerBytes;
  curl_easy_setopt(handle, CURLOPT_URL, request.url_.c_str());
  // The way back from a finished handle to its request in poll().
  curl_easy_setopt(handle, CURLOPT_PRIVATE, &request);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WebRequest::receive);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &request);
  // libcurl keeps this pointer, so the buffer must live as long as the handle; both end with the
  // request at the latest.
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, request.transferError_.data());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect may not take an https request down to plain http.
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // A status of 400 or above then ends as an error instead of delivering the server's error page
  // as the body.
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMilliseconds(request.timeoutSeconds_));
  // This stops an answer whose announced length is too large before its body is read; receive()
  // counts the bytes for answers that announce none.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxAnswerBytes));
  // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
  // several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  if (!settings_.userAgent.empty()) curl_easy_setopt(handle, CURLOPT_USERAGENT, settings_.userAgent.c_str());
  if (curl_multi_add_handle(multi(multi_), handle) != CURLM_OK) {
    curl_easy_cleanup(handle);
    request.refusal_ = "could not start a transfer";
    return;
  }
  // Set only once the multi handle has accepted the transfer: a non-null transfer_ tells poll()
  // that libcurl runs the request, and detach() that there is a handle to remove.
  request.transfer_ = handle;
}

void Web::poll() {
  // Requests that libcurl does not run were made before this poll; finish them first.
  std::vector<WebRequest*> local;
  // Collected first and finished afterwards, because complete() erases from running_ and would
  // invalidate this loop's iterators.
  for (WebRequest* request : running_) {
    if (!request->transfer_) local.push_back(request);
  }
  for (WebRequest* request : local) finishLocal(*request);

  int stillRunning = 0;
  // Does whatever can be done without waiting and returns, so a transfer usually needs many polls.
  curl_multi_perform(multi(multi_), &stillRunning);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi(multi_), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    WebRequest* request = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
    // The result is passed by value because completing the request frees the handle, and the
    // message does not outlive it.
    finishTransfer(*request, message->data.result);
  }
}

void Web::finishLocal(WebRequest& request) {
  if (!request.refusal_.empty()) return complete(request, Outcome::Error, request.refusal_);
  // The size is asked first so that an oversized file is not loaded into memory. If the size
  // cannot be read, the read below decides and reports the failure.
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(request.localFile_, sizeError);
  if (!sizeError && size > settings_.maxAnswerBytes) {
    return complete(request, Outcome::Error, "file larger than " + std::to_string(settings_.maxAnswerBytes) + " bytes");
  }
  std::optional<std::string> bytes = Files::readAllBytes(request.localFile_);
  if (!bytes) return complete(request, Outcome::Error, "no readable file at " + request.localFile_.string());
  request.body_ = std::move(*bytes);
  complete(request, Outcome::Ok, "");
}

void Web::finishTransfer(WebRequest& request, int result) {
  // Must come before complete(), which frees the handle that holds the status.
  curl_easy_getinfo(easy(request.transfer_), CURLINFO_RESPONSE_CODE, &request.status_);
  const auto code = static_cast<CURLcode>(result);
  if (code == CURLE_OK) return complete(request, Outcome::Ok, "");
  if (code == CURLE_OPERATION_TIMEDOUT) {
    return complete(request, Outcome::Timeout, "no answer within " + seconds(request.timeoutSeconds_));
  }
  if (code == CURLE_HTTP_RETURNED_ERROR) return complete(request, Outcome::Error, "HTTP status " + std::to_string(request.status_));
  if (request.tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
    return complete(request, Outcome::Error, "answer larger than " + std::to_string(settings_.maxAnswerBytes) + " bytes");
  }
  // libcurl may leave the buffer empty, in which case its general text for the code is used.
  const std::string detail = request.transferError_.data();
  complete(request, Outcome::Error, detail.empty() ? curl_easy_strerror(code) : detail);
}

// Runs once per request, since detach() expects to find it in running_. On failure a partly
// received body is dropped, so that it cannot pass for an answer.
void Web::complete(WebRequest& request, Outcome outcome, std::string error) {
  detach(request);
  request.web_ = nullptr;
  request.done_ = true;
  request.error_ = std::move(error);
  if (outcome != Outcome::Ok) {
    request.body_.clear();
    log().warn("request " + request.url_ + " failed: " + request.error_);
  }
  // Indexed by the enum's value, so the order must match that of Outcome.
  static constexpr const char* outcomeNames[] = {"ok", "error", "timeout"};
  trace().event("request", {{"url", request.url_},
                            {"outcome", outcomeNames[static_cast<int>(outcome)]},
                            {"status", request.status_},
                            {"bytes", request.bytesReceived()}});
}

void Web::detach(WebRequest& request) {
  if (request.transfer_) {
    // An easy handle has to leave the multi handle before it is cleaned up.
    curl_multi_remove_handle(multi(multi_), easy(request.transfer_));
    curl_easy_cleanup(easy(request.transfer_));
    request.transfer_ = nullptr;
  }
  // The request must still be queued, because erasing the end iterator is undefined. The
  // destructor ensures this by testing web_, which complete() clears.
  running_.erase(std::find(running_.begin(), running_.end(), &request));
}

}  // namespace engine
