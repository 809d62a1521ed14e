// A headless runtime over layouts that a test writes into a temporary folder.
#pragma once

#include "engine/scene/runtime.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace enginetest {

// The game's canvas and fonts, which the drawing tests measure against.
inline engine::GameFacts gameFacts() {
  const std::string noto = "/usr/share/fonts/truetype/noto/";
  engine::GameFacts game;
  game.name = "engine-test";
  game.canvasSize = {1200, 1920};
  game.fontFile = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
  // Fonts are named by absolute path, so what is measured with them depends on these files being
  // installed.
  game.fallbackFontFiles = {noto + "NotoSansArabic-Bold.ttf", noto + "NotoSansHebrew-Bold.ttf",
                            noto + "NotoSans-Bold.ttf", noto + "NotoColorEmoji.ttf",
                            "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
  return game;
}

// Layout name -> JSON text.
using Layouts = std::vector<std::pair<std::string, std::string>>;

// Owns a temporary folder and the runtime that reads from it. Files can be added with write() at
// any time before the engine asks for them.
class TestWorld {
 public:
  // Scene i is the i-th entry of `scenes`; scene 0 is loaded.
  explicit TestWorld(const Layouts& scenes, const Layouts& templates = {}) {
    dir_ = testsupport::freshFolder("world");
    engine::RuntimeOptions options;
    options.game = gameFacts();
    options.headless = true;
    options.dataDir = dir_ / "data";
    options.layoutDir = dir_ / "layouts";
    options.resourceRoots = {dir_ / "resources"};
    // Layouts are written before the runtime is built and the first scene loaded. The order of the
    // names gives the scene numbers, so the second entry is loaded with loadScene(1). A layout
    // that cannot be loaded throws out of this constructor.
    for (auto& [name, text] : scenes) {
      write("layouts/scenes/" + name + ".json", text);
      options.sceneLayouts.push_back(name);
    }
    for (auto& [name, text] : templates) write("layouts/" + name + ".json", text);
    runtime_ = std::make_unique<engine::Runtime>(options);
    if (!scenes.empty()) runtime_->loadScene(0);
  }
  ~TestWorld() {
    // The runtime goes before its folder, so that it never runs on deleted files.
    runtime_.reset();
    std::filesystem::remove_all(dir_);
  }

  engine::Runtime& runtime() { return *runtime_; }
  engine::Object& scene() { return runtime_->scene(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime_->runFrame();
  }
  void write(const std::string& relative, const std::string& text) {
    auto file = dir_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // The unnamed stream closes at the end of the statement, so the text is in the file when
    // write() returns. An existing file is replaced.
    std::ofstream(file) << text;
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace enginetest
