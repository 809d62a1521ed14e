// A headless game run for the menu screens: the real layouts and behaviours, a simulated clock, taps and
// the back key, a catalogue of the test's choosing and a data folder kept across starts.
#pragma once

#include "app/game.h"
#include "content/game_session.h"
#include "engine/script/script.h"
#include "menus/parents_gate.h"
#include "support/headless_game.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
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

class MenuRun : public testsupport::HeadlessGame {
 public:
  explicit MenuRun(const std::string& name, engine::Platform platform = engine::Platform::Desktop)
      : data_(testsupport::freshFolder(name)), platform_(platform) {}

  // The data folder, kept across starts.
  const std::filesystem::path& data() const { return data_; }

  // Starts the game on the splash screen, as a device would.
  void start() {
    app::GameOptions options;
    options.dataDir = data_;
    options.seed = 11;
    options.app.network = config_ ? engine::NetworkMode::On : engine::NetworkMode::Off;
    options.app.platform = platform_;
    options.config = config_;
    HeadlessGame::start(options);
  }
  // Later starts read these deployment settings over the shipped ones, with the network on.
  void useDeployment(const std::string& json) {
    config_ = data_ / "deployment.json";
    std::ofstream(*config_) << json;
  }

  // Starts the game and goes straight to one screen with this catalogue (the splash screen's first frame
  // has then taken the shipped one, which the test's catalogue replaces before the screen starts).
  void open(int scene, content::Languages languages) {
    start();
    runtime().loadScene(scene);
    runtime().runFrame();
    session().takeCatalogue(std::make_shared<const content::Languages>(std::move(languages)));
  }

  int scene() { return runtime().sceneIndex(); }
  // Runs until the scene changes (at most `limit` seconds); the time at which it changed.
  double runUntilSceneChanges(double limit) {
    int from = scene();
    runUntil([&] { return scene() != from; }, limit);
    return time();
  }

  engine::Object* find(const std::string& selector) { return engine::selectObject(runtime().scene(), selector); }
  engine::Object& get(const std::string& selector) {
    engine::Object* o = find(selector);
    if (!o) throw std::runtime_error("no object " + selector);
    return *o;
  }
  std::string text(const std::string& selector) {
    return engine::readProperty(runtime(), &get(selector), "text").value_or("<no label>");
  }

  using HeadlessGame::tap;
  void tap(const std::string& selector) { tap(get(selector)); }

  int setting(const std::string& key, int fallback = -99) { return runtime().settings().getInt(key, fallback); }

  // The parents' gate before a link out, while it is shown.
  static constexpr const char* kLinkGate = "GateLayer/ParentsGateDialog/Panel/Gate";
  bool linkGateShown() {
    engine::Object* gate = find(kLinkGate);
    return gate && !gate->parent()->parent()->destroyPending();
  }
  // Types the gate's answer, or one that is one too many.
  void answerGate(const std::string& gate, bool right = true) {
    int answer = get(gate).get<menus::ParentsGate>()->expectedAnswer() + (right ? 0 : 1);
    for (char digit : std::to_string(answer)) tap(gate + "/Key" + std::string(1, digit));
    frames(1);
  }

 private:
  fs::path data_;
  engine::Platform platform_;
  std::optional<fs::path> config_;
};

}  // namespace menustest
