// The local server that plays the content server, the media server and the market server on one port, for
// playing the game without the real servers and for the network tests. Every kind of request can be
// delayed or made to fail, in the ways of failures.h, from the command line.

#include "answers.h"
#include "bounded_server.h"
#include "export.h"
#include "failures.h"
#include "options.h"
#include "site.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using server::Options;
using server::RequestKind;

void logLine(const std::string& line) {
  static std::mutex logMutex;
  std::lock_guard lock(logMutex);
  std::cerr << line << std::endl;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string loadLanguageList(const std::filesystem::path& catalogue) {
  try {
    return server::languageListAnswer(nlohmann::ordered_json::parse(readFile(catalogue)));
  } catch (const std::exception& error) {
    throw std::runtime_error(catalogue.string() + ": " + error.what());
  }
}

class LocalServer {
 public:
  explicit LocalServer(const Options& options)
      : options_(options),
        languageList_(loadLanguageList(options.catalogue)),
        http_(server::ConnectionLimits{.requestSeconds = options.requestSeconds}, logLine) {
    // A stop waits for idle keep-alive connections; keep that wait short so tests can stop it at once.
    http_.set_keep_alive_timeout(1);
    // httplib's own options add SO_REUSEPORT, with which a second server shares a port already taken and
    // the two split the requests between them. SO_REUSEADDR alone still lets a server start again at once.
    http_.set_socket_options([](socket_t socket) {
      int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    http_.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
      logLine(request.method + " " + request.target + " " + request.version);
      // A decoded NUL would cut the path where a file is opened ("a.txt%00.html" served a.txt as a page).
      if (request.path.find('\0') != std::string::npos) {
        response.status = 400;
        response.set_content("no NUL in a path\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    answer(server::kContentVersionPath, RequestKind::Version,
           [this](const httplib::Request&, httplib::Response& response) {
             response.set_content(server::versionAnswer(options_.contentVersion, options_.versionBlanks),
                                  "application/json");
           });
    answer(server::kLanguageListPath, RequestKind::Languages,
           [this](const httplib::Request&, httplib::Response& response) {
             response.set_content(languageList_, "application/json; charset=utf-8");
           });
    answer(std::string(server::kMediaPath) + "(.*)", RequestKind::Media,
           [this](const httplib::Request& request, httplib::Response& response) {
             serveMedia(request.matches[1], response);
           });
    answer(server::kMarketVersionPath, RequestKind::Market,
           [this](const httplib::Request& request, httplib::Response& response) {
             serveMarketVersion(request, response);
           });
    if (options_.webRoot) serveWebRoot(*options_.webRoot);
  }

  // Binds, tells the chosen address on the first line of output, and serves until stop(). The exit code:
  // 0 after a stop, 1 when serving failed, 2 when the address cannot be had (a port already taken).
  int run() {
    const int port = options_.port == 0 ? http_.bind_to_any_port(options_.host)
                                        : (http_.bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port <= 0) {
      std::cerr << "bubblequiz-server: cannot listen on " << options_.host << ":" << options_.port
                << " (is another server there?)\n";
      finished_ = true;
      return 2;
    }
    std::cout << "listening " << options_.host << ":" << port << std::endl;
    const bool served = http_.listen_after_bind();
    finished_ = true;
    return served ? 0 : 1;
  }

  // httplib ignores a stop that comes before its listening loop has begun, so keep asking until run() is over.
  void stop() {
    stopSignal_.raise();
    while (!finished_) {
      http_.stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  // The web game's files beside the answers, so that one server runs the whole web game. A path that names
  // no file there goes on to the answers.
  void serveWebRoot(const std::filesystem::path& root) {
    if (!http_.set_mount_point("/", root.string()))
      throw std::runtime_error(root.string() + " is not a folder to serve");
    http_.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    http_.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
    http_.set_file_extension_and_mimetype_mapping("pack", "application/octet-stream");
    http_.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
    http_.set_file_request_handler([root](const httplib::Request& request, httplib::Response& response) {
      response.set_header("Cache-Control", server::siteCacheControl(request.path));
      sendCompressedCopy(root, request, response);
    });
    allowSlowDownloads();
  }

  // The mount has read the file that the request names (it checked the path): its compressed copy, when
  // the build wrote one and the browser takes its coding, goes out instead. Either is sent as it is,
  // through a content provider, which httplib never compresses on the way (it would otherwise compress
  // the script and the page again on every request).
  static void sendCompressedCopy(const std::filesystem::path& root, const httplib::Request& request,
                                 httplib::Response& response) {
    std::string path = request.path;
    if (path.empty() || path.back() == '/') path += "index.html";
    const std::filesystem::path file = root / std::filesystem::path(path).relative_path();
    auto body = std::make_shared<std::string>(std::move(response.body));
    bool hasCopies = false;
    for (const server::SiteEncoding& encoding : server::kSiteEncodings) {
      std::filesystem::path copy = file;
      copy += encoding.suffix;
      std::error_code error;
      if (!std::filesystem::is_regular_file(copy, error)) continue;
      hasCopies = true;
      if (!server::acceptsEncoding(request.get_header_value("Accept-Encoding"), encoding.coding)) continue;
      *body = readFile(copy);
      response.set_header("Content-Encoding", std::string(encoding.coding));
      break;
    }
    if (hasCopies) response.set_header("Vary", "Accept-Encoding");
    const std::string type = response.get_header_value("Content-Type");
    response.headers.erase("Content-Type");
    response.body.clear();
    response.set_content_provider(body->size(), type,
                                  [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                    return sink.write(body->data() + offset, std::min(length, body->size() - offset));
                                  });
  }

  // A phone on a slow network takes minutes over the packed data, and the browser may leave the socket
  // unread for many seconds while it throttles: only a client that takes nothing for a whole minute is
  // given up, never a long answer that is still moving.
  void allowSlowDownloads() { http_.set_write_timeout(std::chrono::seconds(60)); }

  void answer(const std::string& pattern, RequestKind kind, const httplib::Server::Handler& handler) {
    http_.Get(pattern, [this, kind, handler](const httplib::Request& request, httplib::Response& response) {
      const server::Fault& fault = options_.faultFor(kind);
      if (fault.delaySeconds > 0) {
        stopSignal_.waitFor(fault.delaySeconds);
      }
      handler(request, response);
      if (fault.failure != server::Failure::None) {
        logLine("the " + std::string(server::kindName(kind)) +
                " request fails: " + std::string(server::failureName(fault.failure)));
        server::fail(fault, request, response, stopSignal_);
      }
    });
  }

  void serveMedia(const std::string& fileName, httplib::Response& response) const {
    const std::filesystem::path path = options_.mediaDir / fileName;
    std::error_code error;
    if (!server::isPlainFileName(fileName) || !std::filesystem::is_regular_file(path, error)) {
      response.status = 404;
      response.set_content("no such media file\n", "text/plain");
      return;
    }
    response.set_content(readFile(path), server::contentTypeOf(fileName));
  }

  void serveMarketVersion(const httplib::Request& request, httplib::Response& response) const {
    // The game always names its package, and either its minimum system level or the store's device id.
    if (!request.has_param("package") || !(request.has_param("minsdk") || request.has_param("udid"))) {
      response.status = 400;
      response.set_content("package and minsdk or udid wanted\n", "text/plain");
      return;
    }
    response.set_content(server::marketAnswer(options_.marketVersion, request.get_param_value("package"),
                                              request.get_param_value("minsdk")),
                         "application/json");
  }

  const Options& options_;
  const std::string languageList_;
  server::StopSignal stopSignal_;
  std::atomic<bool> finished_ = false;
  server::BoundedServer http_;
};

// SIGINT and SIGTERM are taken by one thread that stops the server; every other thread has them blocked.
sigset_t stopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

// The served catalogue and the server's media lie in <datadir>/bubblequiz/generated beside an installed
// server, and in the build tree for one run from there.
std::filesystem::path generatedFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  std::filesystem::path installed = program.parent_path() / BUBBLEQUIZ_DATA_FROM_PROGRAM / "generated";
  if (!error && std::filesystem::exists(installed / "served-catalogue.json", error)) {
    return installed;
  }
  return BUBBLEQUIZ_GENERATED_DIR;
}

Options defaultOptions() {
  Options options;
  const std::filesystem::path generated = generatedFolder();
  options.catalogue = generated / "served-catalogue.json";
  options.mediaDir = generated / "media";
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = server::parseOptions(std::vector<std::string>(argv + 1, argv + argc), defaultOptions());
  } catch (const std::invalid_argument& error) {
    std::cerr << "bubblequiz-server: " << error.what() << '\n' << server::kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << server::kUsage;
    return 0;
  }

  if (options.exportFolder) {
    try {
      server::exportAnswers(options, loadLanguageList(options.catalogue), *options.exportFolder);
    } catch (const std::exception& error) {
      std::cerr << "bubblequiz-server: " << error.what() << '\n';
      return 1;
    }
    std::cout << "exported to " << options.exportFolder->string() << std::endl;
    return 0;
  }

  // A client that hangs up mid-answer must not end the server.
  std::signal(SIGPIPE, SIG_IGN);
  const sigset_t signals = stopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    LocalServer localServer(options);
    std::thread stopper([&localServer, signals] {
      int signal = 0;
      sigwait(&signals, &signal);
      localServer.stop();
    });
    const int exitCode = localServer.run();
    // Wakes the stopper when the server ended by itself; after a real signal this one is simply dropped.
    // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread): blocked in every thread, it only ends the sigwait
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return exitCode;
  } catch (const std::exception& error) {
    std::cerr << "bubblequiz-server: " << error.what() << '\n';
    return 1;
  }
}
