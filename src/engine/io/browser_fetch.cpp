// The browser's transport for engine/web.h: emscripten's fetch. Its callbacks come between frames; they
// only note how the transfer ended, and the next poll finishes the request, as on a desktop. The time limit
// and the size cap are kept here, so that they mean what libcurl's do: the whole transfer within the limit,
// and a transfer stopped as soon as it passes the cap.
#include "engine/io/web.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>

namespace engine {
namespace {

emscripten_fetch_t* fetchOf(void* transfer) { return static_cast<emscripten_fetch_t*>(transfer); }

double nowSeconds() { return emscripten_get_now() / 1000; }

}  // namespace

void Web::openTransport() {}

void Web::closeTransport() {}

void Web::startTransfer(WebRequest& request) {
  emscripten_fetch_attr_t attributes;
  emscripten_fetch_attr_init(&attributes);
  std::strcpy(attributes.requestMethod, "GET");
  attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attributes.userData = &request;
  attributes.onsuccess = [](emscripten_fetch_t* fetch) {
    if (auto* r = static_cast<WebRequest*>(fetch->userData)) r->ended_ = true;
  };
  attributes.onerror = [](emscripten_fetch_t* fetch) {
    if (auto* r = static_cast<WebRequest*>(fetch->userData)) r->ended_ = false;
  };
  attributes.onprogress = [](emscripten_fetch_t* fetch) {
    auto* r = static_cast<WebRequest*>(fetch->userData);
    if (!r) return;
    // What has come so far, or what the answer says it will bring.
    if (fetch->dataOffset + fetch->numBytes > r->maxBytes_ || fetch->totalBytes > r->maxBytes_) {
      r->tooLarge_ = true;
      r->ended_ = false;
    }
  };
  emscripten_fetch_t* fetch = emscripten_fetch(&attributes, request.url_.c_str());
  if (!fetch) {
    request.refusal_ = "could not start a transfer";
    return;
  }
  request.transfer_ = fetch;
  request.startedAt_ = nowSeconds();
}

void Web::pollTransfers() {
  std::vector<WebRequest*> transfers;
  for (WebRequest* request : running_)
    if (request->transfer_) transfers.push_back(request);
  const double now = nowSeconds();
  for (WebRequest* request : transfers) {
    emscripten_fetch_t* fetch = fetchOf(request->transfer_);
    if (!request->ended_) {
      if (now - request->startedAt_ >= request->timeoutSeconds_) failTimedOut(*request);
      continue;
    }
    request->status_ = fetch->status;
    if (request->tooLarge_) {
      failTooLarge(*request);
    } else if (*request->ended_ && fetch->numBytes <= request->maxBytes_) {
      request->body_.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
      complete(*request, Outcome::Ok, "");
    } else if (*request->ended_) {
      failTooLarge(*request);
    } else if (fetch->status != 0) {
      failStatus(*request);
    } else {
      request->status_ = 0;
      complete(*request, Outcome::Error,
               "no answer (the server could not be reached, or the browser refused the answer)");
    }
  }
}

void Web::stopTransfer(WebRequest& request) {
  emscripten_fetch_t* fetch = fetchOf(request.transfer_);
  // Closing a fetch frees it but leaves its XMLHttpRequest running, whose later events would write into the
  // freed memory: the request is aborted first (its events, if any, come now, while the memory is ours), and
  // nothing that comes after points back to this request.
  fetch->userData = nullptr;
  // The formatter reads JavaScript as C++ (and would split its => and ===), so it leaves these blocks be.
  // clang-format off
  EM_ASM({ var xhr = Fetch.xhrs[$0 - 1]; if (xhr) xhr.abort(); }, fetch->id);
  // clang-format on
  emscripten_fetch_close(fetch);
}

}  // namespace engine
