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

enum class RequestKind : std::size_t { version, languages, media, market };
inline constexpr std::size_t requestKindCount = 4;

std::string_view kindName(RequestKind kind);

// What happens to every request of one kind before it is answered.
struct Fault {
  double delaySeconds = 0;
  std::optional<int> failStatus;  // answer with this status instead of the real answer
  bool drop = false;              // close the connection without answering
};

struct Options {
  std::string host = "127.0.0.1";
  int port = 8765;  // the default deployment settings point here
  int contentVersion = 2;
  bool versionBlanks = false;
  std::filesystem::path catalogue;
  std::filesystem::path mediaDir;
  std::string marketVersion = "1";
  std::optional<std::filesystem::path> webRoot;  // the built web game, served as static files
  std::array<Fault, requestKindCount> faults{};
  bool help = false;

  const Fault& faultFor(RequestKind kind) const { return faults[static_cast<std::size_t>(kind)]; }
};

// Throws std::invalid_argument with a message for the user on a bad command line.
Options parseOptions(const std::vector<std::string>& arguments, Options defaults);

extern const char* const usage;

}  // namespace server
