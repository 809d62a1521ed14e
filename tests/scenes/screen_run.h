// A headless start of the real game at any screen, in any language of the shipped catalogue, for tests that
// look at what a screen shows: its labels, their pixels, what a tap would reach.
#pragma once

#include "app/game.h"
#include "content/game_session.h"
#include "content/stored_keys.h"
#include "engine/io/settings.h"
#include "engine/media/label.h"
#include "engine/platform/headless.h"
#include "engine/scene/input.h"
#include "engine/scene/runtime.h"
#include "support/headless_game.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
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
  std::optional<int> contentVersion{};  // stored before the start (an even one offers the avatar chooser)
};

class ScreenRun : public testsupport::HeadlessGame {
 public:
  explicit ScreenRun(Place place) : data_(testsupport::freshFolder("screen")) {
    if (place.contentVersion)
      engine::Settings(data_ / "settings.txt").setInt(content::keys::kContentVersion, *place.contentVersion);
    app::GameOptions options;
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
    start(options);
  }

  engine::Object& scene() { return runtime().scene(); }
  engine::HeadlessPresenter& screen() { return dynamic_cast<engine::HeadlessPresenter&>(*runtime().presenter()); }
  // From now on the screen is drawn as a window of this many pixels would show it, letterboxed.
  void showIn(int width, int height) {
    runtime().setPresenter(std::make_unique<engine::HeadlessPresenter>(runtime().options().game, width, height));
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

 private:
  std::filesystem::path data_;
};

// Where an object is along a path of names from the scene root, for messages.
inline std::string pathOf(const engine::Object& o) {
  std::string path = o.name();
  for (const engine::Object* p = o.parent(); p && p->parent(); p = p->parent()) path.insert(0, p->name() + "/");
  return path;
}

}  // namespace screentest
