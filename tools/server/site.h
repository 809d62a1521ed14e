// The web game's site as the local server sends it (--web-root): the files the build wrote, each with the
// cache lifetime its name allows and, where the browser takes it, the compressed copy the build wrote
// beside it, sent as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

// How long a browser may keep a file of the site: a year for a name that carries a hash of its content
// (such a name never names other bytes), no keeping without asking again for the others (the page, the
// web app manifest and the service worker, whose fixed names are how a new build is found).
std::string siteCacheControl(std::string_view path);

// The compressed copies the build writes beside a file: the coding's name and the copy's suffix, best
// first.
struct SiteEncoding {
  std::string_view coding;  // as Content-Encoding names it
  std::string_view suffix;  // of the copy's file name
};
inline constexpr SiteEncoding kSiteEncodings[] = {{"br", ".br"}, {"gzip", ".gz"}};

// Whether an Accept-Encoding header takes a coding: named, or "*", and not with q=0.
bool acceptsEncoding(std::string_view acceptEncoding, std::string_view coding);

}  // namespace server
