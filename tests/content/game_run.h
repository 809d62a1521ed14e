// A headless game run against the local server on loopback, for the start-up and media tests.
#pragma once

#include "support/server_process.h"
#include "support/temp_folder.h"
#include "app/game.h"
#include "content/game_session.h"
#include "engine/trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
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
class GameRun {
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
                                        R"(/mobileimages/","requestTimeoutSeconds":)" + std::to_string(requestTimeoutSeconds) +
                                        R"(,"maxAnswerBytes":1048576})");
    app::GameOptions options;
    options.headless = true;
    options.dataDir = dir_ / "data";
    options.config = dir_ / "config.json";
    options.app.network = network;
    options.app.platform = platform;
    trace_.str("");
    engine::trace().setOutput(&trace_);
    runtime_ = app::startGame(options);
  }
  ~GameRun() {
    runtime_.reset();
    engine::trace().setOutput(nullptr);
  }

  engine::Runtime& runtime() { return *runtime_; }
  content::GameSession& session() { return runtime_->service<content::GameSession>(); }
  std::size_t languageCount() { return session().catalogue ? session().catalogue->size() : 0; }
  void runFor(double seconds) {
    double until = runtime_->clock().time() + seconds;
    while (runtime_->clock().time() + 1e-9 < until) runtime_->runFrame();
  }
  // Runs until the splash screen has gone; the simulated time at which it went.
  double runSplash() {
    while (runtime_->sceneIndex() == 0 && runtime_->clock().time() < 15) runtime_->runFrame();
    return runtime_->clock().time();
  }
  std::string trace() const { return trace_.str(); }
  int requestsTo(const std::string& path) const {
    int count = 0;
    std::istringstream lines(trace_.str());
    for (std::string line; std::getline(lines, line);)
      if (line.find("\"event\":\"request\"") != std::string::npos && line.find(path) != std::string::npos) ++count;
    return count;
  }
  fs::path data() const { return dir_ / "data"; }
  fs::path stored(int version) const { return data() / ("categories_" + std::to_string(version) + ".txt"); }

 private:
  fs::path dir_;
  std::ostringstream trace_;
  std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace contenttest
