// The command line of the local server: where it listens, what it serves, and the delays and failures it
// can be told to put in front of each kind of request.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

enum class RequestKind : std::size_t { Version, Languages, Media, Market };
inline constexpr std::size_t kRequestKindCount = 4;

std::string_view kindName(RequestKind kind);

// How every answer of one kind goes wrong: the ways a broken server, a proxy or a captive portal does.
enum class Failure {
  None,
  Status,        // the status `failStatus` in place of the real answer
  Drop,          // the connection closed without an answer
  Html,          // a web page with status 200 in place of the real answer
  Cut,           // the real answer's whole length promised, half of it sent, then the connection closed
  Drip,          // the real answer, a few bytes a second
  Endless,       // the real answer over and over, a body that never ends
  RedirectLoop,  // a redirect to the request's own address, every time
  RedirectFile,  // a redirect to a file URL of this machine (file:///etc/passwd)
  Hang,          // the request taken and held unanswered until the server stops
};

std::string_view failureName(Failure failure);

// What happens to every request of one kind before it is answered.
struct Fault {
  double delaySeconds = 0;
  Failure failure = Failure::None;
  int failStatus = 0;  // with Failure::Status
};

struct Options {
  std::string host = "127.0.0.1";
  int port = 8765;  // the default deployment settings point here
  int contentVersion = 2;
  bool versionBlanks = false;
  std::filesystem::path catalogue;
  std::filesystem::path mediaDir;
  std::string marketVersion = "1";
  double requestSeconds = 10;                    // to send a whole request, from connecting or from its first byte
  std::optional<std::filesystem::path> webRoot;  // the built web game, served as static files
  std::array<Fault, kRequestKindCount> faults{};
  std::optional<std::filesystem::path> exportFolder;  // write the answers there as files instead of serving
  bool help = false;

  const Fault& faultFor(RequestKind kind) const { return faults[static_cast<std::size_t>(kind)]; }
};

// Throws std::invalid_argument with a message for the user on a bad command line.
Options parseOptions(const std::vector<std::string>& arguments, Options defaults);

extern const char* const kUsage;

}  // namespace server
