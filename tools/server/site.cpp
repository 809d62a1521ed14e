/*
 * Answers two questions about serving a built file: how long its path lets it be cached, and
 * whether a request header admits a given compressed coding. Both work on the text alone, touch no
 * files and keep no state beyond their compiled patterns.
 */
#include "site.h"

#include <cctype>
#include <regex>

namespace server {

namespace {

// The cast matters: isspace is undefined for negative char values.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A weight of 0 ("q=0", "q=0.0", "q=0.000") refuses the coding.
bool refuses(std::string_view parameters) {
  static const std::regex zeroWeight(R"(^\s*;\s*[qQ]\s*=\s*0(\.0{0,3})?\s*$)");
  return std::regex_match(parameters.begin(), parameters.end(), zeroWeight);
}

}  // namespace

std::string siteCacheControl(std::string_view path) {
  // publish.js names a built file NAME.HASH.EXTENSION, with sixteen hexadecimal digits.
  static const std::regex hashedName(R"(/[^/]+\.[0-9a-f]{16}\.[A-Za-z0-9]+$)");
  // The hash must be lowercase and followed by one extension, so "/a.0123456789abcdef.js" matches
  // but the same path with ".br" added does not.
  if (std::regex_search(path.begin(), path.end(), hashedName)) return "public, max-age=31536000, immutable";
  return "no-cache";
}

bool acceptsEncoding(std::string_view acceptEncoding, std::string_view coding) {
  bool anyTaken = false;
  bool named = false;
  bool namedTaken = false;
  while (!acceptEncoding.empty()) {
    const auto comma = acceptEncoding.find(',');
    const std::string_view item = acceptEncoding.substr(0, comma);
    // Without the npos test, comma + 1 would wrap to 0 and the loop would never end.
    acceptEncoding = comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
    const auto semicolon = item.find(';');
    const std::string_view name = trimmed(item.substr(0, semicolon));
    const bool taken = semicolon == std::string_view::npos || !refuses(item.substr(semicolon));
    if (equalIgnoringCase(name, coding)) {
      named = true;
      namedTaken = taken;
    } else if (name == "*") {
      anyTaken = taken;
    }
  }
  // An explicit entry beats "*" in either order: "gzip;q=0, *" refuses gzip but takes br. An empty
  // header takes nothing.
  return named ? namedTaken : anyTaken;
}

}  // namespace server
