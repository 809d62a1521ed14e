// A headless game run against the local server on loopback, for the start-up and media tests.
#pragma once

#include "app/game.h"
#include "support/headless_game.h"
#include "support/server_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace contenttest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// One start of the game: a data folder kept across starts, a server (or none), and the trace.
class GameRun : public testsupport::HeadlessGame {
 public:
  explicit GameRun(fs::path dir) : dir_(std::move(dir)) { fs::create_directories(dir_ / "data"); }

  // The request time limit of the next start: shorter than the shipped one, so that tests of servers that
  // do not answer end soon.
  double requestTimeoutSeconds = 5;

  // Starts the game pointing at `port` (0: a port where nothing listens).
  void start(int port, engine::NetworkMode network, engine::Platform platform = engine::Platform::Desktop) {
    std::string base = "http://127.0.0.1:" + std::to_string(port == 0 ? 9 : port);
    // Every server is the one server of the test, as the shipped deployment file has it for the local one.
    writeFile(dir_ / "config.json", R"({"contentServerUrl":")" + base + R"(","marketServerUrl":")" + base +
                                        R"(","mediaServerUrl":")" + base +
                                        R"(/mobileimages/","requestTimeoutSeconds":)" +
                                        std::to_string(requestTimeoutSeconds) + R"(,"maxAnswerBytes":1048576})");
    app::GameOptions options;
    options.dataDir = dir_ / "data";
    options.config = dir_ / "config.json";
    options.app.network = network;
    options.app.platform = platform;
    HeadlessGame::start(options);
  }

  std::size_t languageCount() { return session().catalogue() ? session().catalogue()->size() : 0; }
  // Runs until the splash screen has gone; the simulated time at which it went.
  double runSplash() {
    runUntil([this] { return runtime().sceneIndex() != 0; }, 15 - time());
    return time();
  }
  int requestsTo(const std::string& path) const { return traced({"\"event\":\"request\"", path}); }
  fs::path data() const { return dir_ / "data"; }
  fs::path stored(int version) const { return data() / ("categories_" + std::to_string(version) + ".txt"); }

 private:
  fs::path dir_;
};

}  // namespace contenttest
