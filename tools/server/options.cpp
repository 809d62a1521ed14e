/*
 * Turns the command line into an Options value, and gives the names under which request kinds and
 * failures are typed and logged. parseOptions walks the arguments once over the defaults handed to
 * it; numbers and times pass through integerValue and secondsValue, while the --delay- and --fail-
 * options find their Fault through faultOption. The name tables serve both ways, text to enum
 * while parsing and enum to text for the log. A value that fails a check leaves as
 * std::invalid_argument, which main prints above kUsage before it ends with code 2.
 */
#include "options.h"

#include <charconv>
#include <stdexcept>

namespace server {

namespace {

// In the order of RequestKind: kindName indexes by the enumerator's value, and faultOption uses
// the same index for Options::faults.
constexpr std::array<std::string_view, kRequestKindCount> kKindNames{"version", "languages", "media", "market"};

int integerValue(const std::string& option, const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so "80x" yields 80 without an error
  // and only the end check refuses it. Empty and overflowing texts set the error.
  if (error != std::errc{} || end != text.data() + text.size()) {
    throw std::invalid_argument(option + " wants an integer, not \"" + text + "\"");
  }
  return value;
}

double secondsValue(const std::string& option, const std::string& text) {
  std::size_t used = 0;
  double value = -1;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    // stod throws on text without a number and on overflow; zero characters used then fails the
    // length check below. For an empty text the lengths agree, and the starting value of -1 is
    // what gets it refused.
    used = 0;
  }
  // Written as a negated range so that "nan", which stod accepts, is refused too: each comparison
  // with it is false.
  if (used != text.size() || !(value >= 0 && value <= 3600)) {
    throw std::invalid_argument(option + " wants seconds from 0 to 3600, not \"" + text + "\"");
  }
  return value;
}

struct NamedFailure {
  std::string_view name;
  Failure failure;
};
// Status and None have no entry: a status is given by its number, and failureName answers for both
// itself.
constexpr std::array<NamedFailure, 8> kNamedFailures{{
    {"drop", Failure::Drop},
    {"html", Failure::Html},
    {"cut", Failure::Cut},
    {"drip", Failure::Drip},
    {"endless", Failure::Endless},
    {"redirect-loop", Failure::RedirectLoop},
    {"redirect-file", Failure::RedirectFile},
    {"hang", Failure::Hang},
}};

void setFailure(Fault& fault, const std::string& option, const std::string& text) {
  for (const auto& [name, failure] : kNamedFailures) {
    if (text == name) {
      fault.failure = failure;
      return;
    }
  }
  // Only digits reach integerValue, so "abc" or "-5" becomes status 0 and gets the message listing
  // the choices. "503" passes; "99" is out of range.
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  const int status = digits ? integerValue(option, text) : 0;
  if (status < 100 || status > 599) {
    throw std::invalid_argument(option + " wants an HTTP status from 100 to 599, drop, html, cut, drip, endless, " +
                                "redirect-loop, redirect-file or hang, not \"" + text + "\"");
  }
  fault.failure = Failure::Status;
  fault.failStatus = status;
}

// "--delay-media" and "--fail-media" name their kind after the prefix.
Fault* faultOption(Options& options, const std::string& option, std::string_view prefix) {
  if (!option.starts_with(prefix)) {
    return nullptr;
  }
  // "--fail-media" without "--fail-" leaves "media", found at index 2, so the caller gets a
  // pointer to faults[2]. An unknown kind gives null, and parseOptions then reports the option as
  // unknown.
  const std::string_view kind = std::string_view(option).substr(prefix.size());
  for (std::size_t k = 0; k < kRequestKindCount; ++k) {
    if (kind == kKindNames[k]) {
      return &options.faults[k];
    }
  }
  return nullptr;
}

}  // namespace

std::string_view kindName(RequestKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::string_view failureName(Failure failure) {
  if (failure == Failure::Status) {
    return "status";
  }
  for (const auto& named : kNamedFailures) {
    if (named.failure == failure) {
      return named.name;
    }
  }
  return "none";
}

// The defaults quoted here are typed by hand and must change together with those in Options.
const char* const kUsage =
    "usage: bubblequiz-server [options]\n"
    "  --host ADDRESS            address to listen on (default 127.0.0.1)\n"
    "  --port N                  port (default 8765; 0 picks a free one)\n"
    "  --content-version N       content version to report (default 2)\n"
    "  --version-blanks          put blanks around the version number\n"
    "  --catalogue FILE          catalogue document whose languages are served\n"
    "  --media-dir DIR           folder of the media files\n"
    "  --market-version X        newest published internal version (default 1)\n"
    "  --request-seconds SECONDS a client's time to send a request (default 10), from connecting\n"
    "  --web-root DIR            also serve the files of DIR (the web build's bin folder) at /\n"
    "  --delay-KIND SECONDS      wait before answering requests of KIND\n"
    "  --fail-KIND HOW           answer KIND wrongly, HOW being one of:\n"
    "      STATUS                  that HTTP status (100 to 599) in place of the answer\n"
    "      drop                    close the connection without an answer\n"
    "      html                    a web page with status 200 in place of the answer\n"
    "      cut                     promise the answer's whole length, send half, close the connection\n"
    "      drip                    send the answer a few bytes a second\n"
    "      endless                 send the answer over and over without end\n"
    "      redirect-loop           redirect to the request's own address, every time\n"
    "      redirect-file           redirect to file:///etc/passwd\n"
    "      hang                    take the request and hold it unanswered until the server stops\n"
    "  --export DIR              write every answer as a file at the path the game asks for, and end\n"
    "  KIND is version, languages, media or market. The chosen address is the first line of output.\n";

Options parseOptions(const std::vector<std::string>& arguments, Options options) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Flags without a value come before the check for a following argument, so they may stand
    // last.
    if (option == "--version-blanks" || option == "--help") {
      (option == "--help" ? options.help : options.versionBlanks) = true;
      continue;
    }
    if (i + 1 == arguments.size()) {
      throw std::invalid_argument(option + " is unknown or lacks its value");
    }
    // Steps past the value, so the loop never reads it as an option. A repeated option overwrites
    // the earlier one.
    const std::string& value = arguments[++i];
    if (option == "--host") {
      options.host = value;
    } else if (option == "--port") {
      options.port = integerValue(option, value);
      if (options.port < 0 || options.port > 65535) {
        throw std::invalid_argument("--port wants 0 to 65535");
      }
    } else if (option == "--content-version") {
      options.contentVersion = integerValue(option, value);
    } else if (option == "--catalogue") {
      options.catalogue = value;
    } else if (option == "--media-dir") {
      options.mediaDir = value;
    } else if (option == "--market-version") {
      options.marketVersion = value;
    } else if (option == "--request-seconds") {
      options.requestSeconds = secondsValue(option, value);
    } else if (option == "--web-root") {
      options.webRoot = value;
    } else if (option == "--export") {
      options.exportFolder = value;
    } else if (Fault* fault = faultOption(options, option, "--delay-")) {
      // Delay and failure are separate fields of one Fault, so a kind can have both.
      fault->delaySeconds = secondsValue(option, value);
    } else if (Fault* failure = faultOption(options, option, "--fail-")) {
      setFailure(*failure, option, value);
    } else {
      throw std::invalid_argument(option + " is unknown");
    }
  }
  return options;
}

}  // namespace server
