// A headless start of the real game at any screen, in any language of the shipped catalogue, for tests that
// look at what a screen shows: its labels, their pixels, what a tap would reach.
#pragma once

#include "app/game.h"
#include "content/game_session.h"
#include "content/stored_keys.h"
#include "engine/headless.h"
#include "engine/input.h"
#include "engine/label.h"
#include "engine/runtime.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace screentest {

struct Place {
  int scene = 2;
  int language = 0;
  int level = 1;
  int category = 0;
  std::string autoplay{};
  std::array<int, 3> grantPackets{};
};

class ScreenRun {
 public:
  explicit ScreenRun(Place place) : data_(testsupport::freshFolder("screen")) {
    app::GameOptions options;
    options.headless = true;
    options.dataDir = data_;
    options.app.network = engine::NetworkMode::Off;
    options.app.clockSecond = 7;
    options.seed = 5;
    options.scene = place.scene;
    options.language = place.language;
    options.level = place.level;
    options.category = place.category;
    options.autoplay = place.autoplay;
    options.grantPackets = place.grantPackets;
    runtime_ = app::startGame(options);
    // The level screen takes the language stored by the language screen.
    runtime_->settings().setInt(content::keys::kSelectedLanguage, place.language);
  }

  engine::Runtime& runtime() { return *runtime_; }
  content::GameSession& session() { return runtime_->service<content::GameSession>(); }
  engine::Object& scene() { return runtime_->scene(); }
  engine::HeadlessPresenter& screen() { return dynamic_cast<engine::HeadlessPresenter&>(*runtime_->presenter()); }
  double time() const { return runtime_->clock().time(); }

  void runFor(double seconds) {
    double until = time() + seconds;
    while (time() + 1e-9 < until) runtime_->runFrame();
  }
  bool runUntil(const std::function<bool()>& condition, double seconds) {
    double until = time() + seconds;
    while (!condition()) {
      if (time() > until) return false;
      runtime_->runFrame();
    }
    return true;
  }
  void back() {
    runtime_->input().pressBack();
    runtime_->runFrame();
  }
  // A finger down and up at a canvas point, a frame each.
  void tapAt(engine::Vec2 at) {
    runtime_->input().queuePointer(engine::Input::PointerAction::Down, at);
    runtime_->runFrame();
    runtime_->input().queuePointer(engine::Input::PointerAction::Up, at);
    runtime_->runFrame();
  }
  void tap(engine::Object& o) { tapAt(o.localToCanvas().apply((o.rectMin() + o.rectMax()) * 0.5f)); }
  // A finger held on an object for that long, then lifted.
  void hold(engine::Object& o, double seconds) {
    engine::Vec2 at = o.localToCanvas().apply((o.rectMin() + o.rectMax()) * 0.5f);
    runtime_->input().queuePointer(engine::Input::PointerAction::Down, at);
    runFor(seconds);
    runtime_->input().queuePointer(engine::Input::PointerAction::Up, at);
    runtime_->runFrame();
  }
  engine::Object& at(const std::string& path) {
    engine::Object* found = engine::objectAtPath(scene(), path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  template <class T>
  T& behaviour() {
    T* found = scene().getInChildren<T>();
    if (!found) throw std::runtime_error("no such behaviour on this screen");
    return *found;
  }

  // The labels the screen shows now: in the tree, with a text, drawn somewhere on the screen.
  std::vector<engine::Object*> shownLabels() {
    std::vector<engine::Object*> labels;
    scene().forEachInTree([&](engine::Object& o) {
      auto* label = o.get<engine::Label>();
      if (label && !label->text.empty() && o.hasRect() && o.activeInTree()) labels.push_back(&o);
    });
    return labels;
  }

  void screenshot(const std::string& name) {
    ASSERT_TRUE(screen().screenshot(testsupport::screenshotFolder() / (name + ".png"))) << name;
  }

 private:
  std::filesystem::path data_;
  std::unique_ptr<engine::Runtime> runtime_;
};

// Where an object is along a path of names from the scene root, for messages.
inline std::string pathOf(const engine::Object& o) {
  std::string path = o.name();
  for (const engine::Object* p = o.parent(); p && p->parent(); p = p->parent()) path.insert(0, p->name() + "/");
  return path;
}

}  // namespace screentest
