// A headless game run for the menu screens: the real layouts and behaviours, a simulated clock, taps and
// the back key, a catalogue of the test's choosing and a data folder kept across starts.
#pragma once

#include "support/temp_folder.h"
#include "app/game.h"
#include "content/game_session.h"
#include "engine/script.h"
#include "engine/trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace menustest {

namespace fs = std::filesystem;

// A language whose texts name it, with `levels` levels of `categories` quizzes each.
inline content::Language language(const std::string& name, int levels, int categories = 3) {
  content::Language l;
  l.language = name;
  l.languageImageName = "flag_" + name + ".png";
  l.levelTitle = name + " levels";
  l.categoryTitle = name + " level";
  l.yesText = "yes";
  l.noText = "no";
  l.closeDialogTitle = "close?";
  for (int i = 1; i <= levels; ++i) {
    content::Level level;
    level.id = i;
    level.name = name + " level " + std::to_string(i);
    for (int c = 1; c <= categories; ++c) {
      content::Quiz quiz;
      quiz.id = c;
      quiz.name = name + " quiz " + std::to_string(i) + "." + std::to_string(c);
      quiz.soundFileName = "en_cat_animals.ogg";
      level.mainCategories.push_back(quiz);
    }
    l.levels.push_back(level);
  }
  return l;
}

class MenuRun {
 public:
  explicit MenuRun(const std::string& name, engine::Platform platform = engine::Platform::Desktop)
      : data_(testsupport::freshFolder(name)), platform_(platform) {}
  ~MenuRun() { stop(); }

  // Starts the game on the splash screen, as a device would.
  void start() {
    stop();
    app::GameOptions options;
    options.headless = true;
    options.dataDir = data_;
    options.seed = 11;
    options.app.network = config_ ? engine::NetworkMode::On : engine::NetworkMode::Off;
    options.app.platform = platform_;
    options.config = config_;
    trace_.str("");
    engine::trace().setOutput(&trace_);
    runtime_ = app::startGame(options);
  }
  // Later starts read these deployment settings over the shipped ones, with the network on.
  void useDeployment(const std::string& json) {
    config_ = data_ / "deployment.json";
    std::ofstream(*config_) << json;
  }
  void stop() {
    runtime_.reset();
    engine::trace().setOutput(nullptr);
  }

  // Starts the game and goes straight to one screen with this catalogue (the splash screen's first frame
  // has then taken the shipped one, which the test's catalogue replaces before the screen starts).
  void open(int scene, content::Languages languages) {
    start();
    runtime_->loadScene(scene);
    runtime_->runFrame();
    session().catalogue = std::make_shared<const content::Languages>(std::move(languages));
  }

  engine::Runtime& runtime() { return *runtime_; }
  content::GameSession& session() { return runtime_->service<content::GameSession>(); }
  int scene() const { return runtime_->sceneIndex(); }
  double time() const { return runtime_->clock().time(); }

  void runFor(double seconds) {
    double until = time() + seconds;
    while (time() + 1e-9 < until && runtime_->runFrame()) {
    }
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) runtime_->runFrame();
  }
  // Runs until the scene changes (at most `limit` seconds); the time at which it changed.
  double runUntilSceneChanges(double limit) {
    int from = scene();
    double until = time() + limit;
    while (scene() == from && time() < until) runtime_->runFrame();
    return time();
  }

  engine::Object* find(const std::string& selector) { return engine::selectObject(runtime_->scene(), selector); }
  engine::Object& get(const std::string& selector) {
    engine::Object* o = find(selector);
    if (!o) throw std::runtime_error("no object " + selector);
    return *o;
  }
  std::string text(const std::string& selector) {
    return engine::readProperty(*runtime_, &get(selector), "text").value_or("<no label>");
  }

  // Pointer down for one frame, then up for one frame, on the middle of the object's rectangle.
  void tap(engine::Object& o) {
    engine::Vec2 centre = o.localToCanvas().apply((o.rectMin() + o.rectMax()) * 0.5f);
    runtime_->input().queuePointer(engine::Input::PointerAction::Down, centre);
    runtime_->runFrame();
    runtime_->input().queuePointer(engine::Input::PointerAction::Up, centre);
    runtime_->runFrame();
  }
  void tap(const std::string& selector) { tap(get(selector)); }
  // The back key, pressed before the next frame.
  void back() {
    runtime_->input().pressBack();
    runtime_->runFrame();
  }

  int setting(const std::string& key, int fallback = -99) { return runtime_->settings().getInt(key, fallback); }
  std::string trace() const { return trace_.str(); }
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
  void screenshot(const std::string& name) {
    fs::path dir = fs::path(BUBBLEQUIZ_BIN_DIR) / ".." / "screenshots";
    fs::create_directories(dir);
    ASSERT_TRUE(runtime_->presenter()->screenshot(dir / (name + ".png"))) << name;
  }

 private:
  fs::path data_;
  engine::Platform platform_;
  std::optional<fs::path> config_;
  std::ostringstream trace_;
  std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace menustest
