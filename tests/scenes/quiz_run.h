// A headless round on the real game screen, started in-process at scene 4 as the menus would leave it,
// with the trace kept. Small catalogues can stand in for the shipped one.
#pragma once

#include "app/game.h"
#include "content/game_session.h"
#include "content/parents_settings.h"
#include "engine/io/settings.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "engine/scene/runtime.h"
#include "quiz/round_controller.h"
#include "shared/bubble.h"
#include "shared/concept_token.h"
#include "support/headless_game.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace quiztest {

namespace fs = std::filesystem;
using Concept = content::Concept;
using Category = content::Quiz;

// Concepts whose pictures and speech the build makes: ids 1.. in this order.
inline const std::vector<std::string>& shippedBases() {
  static const std::vector<std::string> bases = {"cat",   "dog",   "cow",  "duck",   "hen",
                                                 "horse", "sheep", "frog", "rabbit", "lion"};
  return bases;
}

inline Concept conceptOf(int id, const std::string& base) {
  Concept c;
  c.id = id;
  c.name = base;
  c.imageFileName = base + ".png";
  c.soundFileName = "tr_" + base + ".ogg";
  return c;
}

// A category of the first `concepts` shipped concepts.
inline Category category(int bubbleCount, int concepts, const std::string& animationType = "down") {
  Category c;
  c.name = "Test";
  c.soundFileName = "tr_cat_animals.ogg";
  c.bubbleCount = bubbleCount;
  c.categoryAnimationType = animationType;
  for (int i = 0; i < concepts; ++i)
    c.subCategories.push_back(conceptOf(i + 1, shippedBases()[static_cast<std::size_t>(i)]));
  return c;
}

// One language of `levels` levels of three copies of `only`: every quiz is that category.
inline content::Languages catalogueOf(const Category& only, int levels = 4) {
  content::CategoryModel::LanguageModel language;
  language.language = "Test";
  language.yesText = "Yes";
  language.noText = "No";
  language.closeDialogTitle = "Leave?";
  language.buyDialogTitle = "Buy?";
  language.finishDialogTitle = "Well done!";
  for (int l = 0; l < levels; ++l) {
    content::CategoryModel::Level level;
    level.id = l + 1;
    level.mainCategories = {only, only, only};
    language.levels.push_back(level);
  }
  return {language};
}

// Stores the parents' corner's right-answer switch before a start (a Start's prepareData).
inline std::function<void(const fs::path&)> rightAnswerShown(bool on) {
  return [on](const fs::path& data) {
    engine::Settings settings(data / "settings.txt");
    content::setShowRightAnswer(settings, on);
  };
}

struct Start {
  int level = 1;
  int category = 0;
  int language = 0;
  int clockSecond = 17;
  std::uint32_t seed = 7;
  std::string autoplay{};
  std::optional<content::Languages> catalogue{};  // none: the shipped one
  std::function<void(const fs::path&)> prepareData{};
  int mediaServerPort = 0;  // 0: no network
};

class QuizRun : public testsupport::HeadlessGame {
 public:
  explicit QuizRun(Start start = {}) : data_(testsupport::freshFolder("round")) {
    if (start.prepareData) start.prepareData(data_);
    app::GameOptions options;
    options.dataDir = data_;
    options.app.network = start.mediaServerPort ? engine::NetworkMode::On : engine::NetworkMode::Off;
    if (start.mediaServerPort) {
      options.config = data_ / "config.json";
      std::ofstream(*options.config) << R"({"mediaServerUrl":"http://127.0.0.1:)" << start.mediaServerPort
                                     << R"(/mobileimages/","requestTimeoutSeconds":5})";
    }
    options.app.clockSecond = start.clockSecond;
    options.seed = start.seed;
    options.scene = 4;
    options.level = start.level;
    options.category = start.category;
    options.language = start.language;
    options.autoplay = start.autoplay;
    HeadlessGame::start(options);
    // The round starts at the first frame, on whatever catalogue the session holds by then.
    if (start.catalogue) session().takeCatalogue(std::make_shared<const content::Languages>(*start.catalogue));
  }

  engine::Object& scene() { return runtime().scene(); }
  engine::Object* tagged(const std::string& tag) { return scene().findByTag(tag); }
  engine::Object& canvas() { return *tagged("canvas"); }
  engine::Object& named(const std::string& path) { return *engine::objectAtPath(scene(), path); }
  quiz::RoundController& round() { return *scene().getInChildren<quiz::RoundController>(); }
  std::string text(const std::string& tag) { return tagged(tag)->get<engine::Label>()->text; }

  // The children of a layer of the screen that are not on their way out.
  std::vector<engine::Object*> childrenOf(const std::string& path, const std::string& name = "") {
    std::vector<engine::Object*> found;
    engine::Object& layer = named(path);
    for (std::size_t i = 0; i < layer.childCount(); ++i)
      if ((name.empty() || layer.child(i)->name() == name) && !layer.child(i)->destroyPending())
        found.push_back(layer.child(i));
    return found;
  }
  // Every bubble of the round: the answer bubbles' layer, then the decoration bubbles'.
  std::vector<engine::Object*> bubbles() {
    std::vector<engine::Object*> all = childrenOf("Canvas/Bubbles");
    for (engine::Object* decoration : childrenOf("Canvas/DecorationBubbles")) all.push_back(decoration);
    return all;
  }
  engine::Object* resultDialog() {
    auto dialogs = childrenOf("Canvas/Dialogs", "ResultDialog");
    return dialogs.empty() ? nullptr : dialogs.front();
  }
  std::vector<shared::Bubble*> answerBubbles() { return round().answerBubbles(); }
  // The picture freed by the last pop, once it is on the canvas.
  engine::Object* freedToken() {
    for (engine::Object* child : childrenOf("Canvas"))
      if (auto* token = child->get<shared::ConceptToken>(); token && token->freed()) return child;
    return nullptr;
  }

  static std::string pictureOf(const shared::Bubble& bubble) {
    auto* image = bubble.picture->get<engine::Image>();
    return image->picture ? image->picture->name() : "";
  }
  shared::Bubble* answerShowing(const std::string& picture, bool showing = true) {
    for (shared::Bubble* b : answerBubbles())
      if ((pictureOf(*b) == picture) == showing) return b;
    return nullptr;
  }

  void tapBubble(shared::Bubble& bubble) { tap(*bubble.tapButton.get()); }
  // Runs until the question may be answered.
  bool untilAsking(double seconds = 10) {
    return runUntil([this] { return round().asking(); }, seconds);
  }

  const fs::path& data() const { return data_; }

 private:
  fs::path data_;
};

}  // namespace quiztest
