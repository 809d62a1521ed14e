// The one way a test runs the game in its own process: headless, on a simulated clock, with its data folder
// and the trace of the run kept. Each suite's harness (menus, quiz, start-up) builds on it with the options
// and the questions of its own screens.
#pragma once

#include "app/game.h"
#include "content/game_session.h"
#include "engine/core/trace.h"
#include "engine/scene/input.h"
#include "engine/scene/object.h"
#include "engine/scene/runtime.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

class HeadlessGame {
 public:
  HeadlessGame() = default;
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;
  ~HeadlessGame() { stop(); }

  // Starts the game headless with these options; the trace is kept from here on.
  void start(app::GameOptions options) {
    stop();
    options.headless = true;
    trace_.str("");
    engine::trace().setOutput(&trace_);
    runtime_ = app::startGame(options);
  }
  // Ends the run as a device would end the process, and gives the trace back to the process.
  void stop() {
    runtime_.reset();
    engine::trace().setOutput(nullptr);
  }

  engine::Runtime& runtime() { return *runtime_; }
  content::GameSession& session() { return runtime_->service<content::GameSession>(); }
  double time() const { return runtime_->clock().time(); }

  void frames(int count) {
    for (int i = 0; i < count; ++i) runtime_->runFrame();
  }
  // Runs for this much simulated time, or until the game ends itself.
  void runFor(double seconds) {
    double until = time() + seconds;
    while (time() + 1e-9 < until && runtime_->runFrame()) {
    }
  }
  // Runs frames until the condition holds; false when it did not within the time.
  bool runUntil(const std::function<bool()>& condition, double seconds = 30) {
    double until = time() + seconds;
    while (!condition()) {
      if (time() > until) return false;
      runtime_->runFrame();
    }
    return true;
  }

  // A finger down and up at a canvas point, a frame each.
  void tapAt(engine::Vec2 at) {
    runtime_->input().queuePointer(engine::Input::PointerAction::Down, at);
    runtime_->runFrame();
    runtime_->input().queuePointer(engine::Input::PointerAction::Up, at);
    runtime_->runFrame();
  }
  // A finger on the middle of the object's rectangle: down for a frame, up for a frame.
  void tap(engine::Object& object) { tapAt(middleOf(object)); }
  // A finger held on the object's middle for that long, then lifted.
  void hold(engine::Object& object, double seconds) {
    runtime_->input().queuePointer(engine::Input::PointerAction::Down, middleOf(object));
    runFor(seconds);
    runtime_->input().queuePointer(engine::Input::PointerAction::Up, middleOf(object));
    runtime_->runFrame();
  }
  static engine::Vec2 middleOf(engine::Object& object) {
    return object.localToCanvas().apply((object.rectMin() + object.rectMax()) * 0.5f);
  }
  // The back key, pressed before the next frame.
  void back() {
    runtime_->input().pressBack();
    runtime_->runFrame();
  }

  std::string trace() const { return trace_.str(); }
  // Where the trace is now, to read only what comes after it.
  std::size_t traceMark() const { return trace_.str().size(); }
  // Trace lines that contain every one of the parts.
  int traced(std::initializer_list<std::string> parts) const {
    int count = 0;
    std::istringstream lines(trace_.str());
    for (std::string line; std::getline(lines, line);) {
      bool all = true;
      for (const auto& part : parts) all = all && line.find(part) != std::string::npos;
      count += all;
    }
    return count;
  }

  // The clips played since `from` (in trace order), with their volumes and times.
  struct Played {
    std::string clip;
    double volume;
    double t;
  };
  std::vector<Played> sounds(std::size_t from = 0) const {
    std::vector<Played> played;
    std::istringstream lines(trace_.str().substr(from));
    for (std::string line; std::getline(lines, line);) {
      if (line.find("\"event\":\"sound\"") == std::string::npos) continue;
      auto event = nlohmann::json::parse(line);
      played.push_back({event["clip"], event["volume"], event["t"]});
    }
    return played;
  }
  std::vector<std::string> clips(std::size_t from = 0) const {
    std::vector<std::string> names;
    for (const auto& p : sounds(from)) names.push_back(p.clip);
    return names;
  }
  int played(const std::string& clip, std::size_t from = 0) const {
    int n = 0;
    for (const auto& p : sounds(from)) n += p.clip == clip;
    return n;
  }

  // Saves what the screen shows in the screenshot folder, for a person to look at.
  void screenshot(const std::string& name) {
    ASSERT_TRUE(runtime_->presenter()->screenshot(screenshotFolder() / (name + ".png"))) << name;
  }

 private:
  std::ostringstream trace_;
  std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace testsupport
