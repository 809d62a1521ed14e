// The desktop's transport for engine/web.h: libcurl's multi interface, advanced without waiting at each poll.
#include "engine/io/web.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace engine {
namespace {

static_assert(CURL_ERROR_SIZE <= 256, "WebRequest's error buffer is too small for libcurl");

CURL* easy(void* transfer) { return static_cast<CURL*>(transfer); }
CURLM* multi(void* handle) { return static_cast<CURLM*>(handle); }

// Rounds to whole milliseconds: 0.25 s gives 250, while 0.0002 s rounds to 0 and is raised to 1.
long timeoutMilliseconds(double seconds) {
  // libcurl reads 0 as "no limit"; a limit is always wanted.
  return std::max(1L, std::lround(seconds * 1000));
}

}  // namespace

// Appends each piece that libcurl delivers to the body. The body never grows past maxBytes_, so
// the subtraction below cannot wrap: with a cap of 10 and 8 bytes held, a piece of 2 fits and a
// piece of 3 ends the transfer.
std::size_t WebRequest::receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto& request = *static_cast<WebRequest*>(user);
  const std::size_t length = size * count;
  if (length > request.maxBytes_ - request.body_.size()) {
    request.tooLarge_ = true;
    return 0;  // any short count aborts the transfer
  }
  request.body_.append(data, length);
  return length;
}

void Web::openTransport() {
  // libcurl's global set-up runs once per process, however many Webs are made; the multi handle
  // belongs to one Web.
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  transport_ = curl_multi_init();
}

void Web::closeTransport() { curl_multi_cleanup(multi(transport_)); }

void Web::startTransfer(WebRequest& request) {
  CURL* handle = curl_easy_init();
  if (!handle) {
    request.refusal_ = "could not start a transfer";
    return;
  }
  // curl_strnequal ignores case, so "HTTPS:" counts as secure too.
  const bool secure = curl_strnequal(request.url_.c_str(), "https:", 6) != 0;
  curl_easy_setopt(handle, CURLOPT_URL, request.url_.c_str());
  // libcurl holds plain pointers into the request from here on, so the request must stay at its
  // address until stopTransfer() has removed the handle.
  curl_easy_setopt(handle, CURLOPT_PRIVATE, &request);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WebRequest::receive);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &request);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, request.transferError_.data());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect may not take an https request down to plain http.
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // Turns a status of 400 or above into CURLE_HTTP_RETURNED_ERROR, which pollTransfers() tests
  // for.
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMilliseconds(request.timeoutSeconds_));
  // The catalogue is the largest answer and shrinks to a tenth. libcurl decodes what comes, so the size cap
  // in receive() holds the decoded bytes; MAXFILESIZE checks only the length the server promises.
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxAnswerBytes));
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  if (!settings_.userAgent.empty()) curl_easy_setopt(handle, CURLOPT_USERAGENT, settings_.userAgent.c_str());
  // A handle the multi did not accept has no other owner, so it is freed here. transfer_ is set
  // only after success and stays null on both failure paths.
  if (curl_multi_add_handle(multi(transport_), handle) != CURLM_OK) {
    curl_easy_cleanup(handle);
    request.refusal_ = "could not start a transfer";
    return;
  }
  request.transfer_ = handle;
}

void Web::pollTransfers() {
  int stillRunning = 0;
  curl_multi_perform(multi(transport_), &stillRunning);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi(transport_), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    WebRequest* found = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &found);
    WebRequest& request = *found;
    // The status and the result code are both taken before the request is finished, because
    // removing the handle from the multi makes the message invalid.
    curl_easy_getinfo(easy(request.transfer_), CURLINFO_RESPONSE_CODE, &request.status_);
    const auto code = static_cast<CURLcode>(message->data.result);
    if (code == CURLE_OK) {
      complete(request, Outcome::Ok, "");
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      failTimedOut(request);
    } else if (code == CURLE_HTTP_RETURNED_ERROR) {
      failStatus(request);
    } else if (request.tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
      // A piece refused by receive() ends as a general write error, so tooLarge_ is what tells it
      // apart from other failures.
      failTooLarge(request);
    } else {
      const std::string detail = request.transferError_.data();
      complete(request, Outcome::Error, detail.empty() ? curl_easy_strerror(code) : detail);
    }
  }
}

// The handle has to leave the multi before it is cleaned up. transfer_ keeps its old value, so
// this may run only once per transfer.
void Web::stopTransfer(WebRequest& request) {
  curl_multi_remove_handle(multi(transport_), easy(request.transfer_));
  curl_easy_cleanup(easy(request.transfer_));
}

}  // namespace engine
