// One software-rendered frame at 600 x 960 of a busy game screen: the game's background, 60 soap bubbles
// with concept pictures inside that move and turn every frame, and 10 labels. Reports the time per frame and
// the process's peak resident memory; the time an outlined word takes to be set anew; and a frame that sets
// the language screen's line of names anew, with the shipped names and with one name of 20,000 letters (a
// served catalogue's), which must stay within twice the other.
#include "app/game.h"
#include "engine/media/font.h"
#include "engine/media/label.h"
#include "engine/platform/headless.h"
#include "engine/platform/platform.h"
#include "engine/scene/runtime.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kConcepts = {"apple", "banana", "ball", "balloon", "aeroplane"};

nlohmann::json bubble(int i) {
  nlohmann::json rect = {{"size", {220, 220}}};
  nlohmann::json picture = {{"name", "concept"},
                            {"rect", {{"size", {140, 140}}}},
                            {"components",
                             {{{"type", "Image"},
                               {"picture", "Sprites/categoryImages/" + kConcepts[i % kConcepts.size()]},
                               {"preserveAspect", true}}}}};
  return {{"name", "bubble" + std::to_string(i)},
          {"rect", rect},
          {"components", {{{"type", "Image"}, {"picture", "Sprites/bubble"}}}},
          {"children", {picture}}};
}

nlohmann::json label(int i) {
  return {{"name", "label" + std::to_string(i)},
          {"rect", {{"size", {900, 120}}}},
          {"position", {0, 800 - i * 170}},
          {"components",
           {{{"type", "Label"},
             {"text", "Elma " + std::to_string(i) + " çğıöşü"},
             {"fontSize", 70},
             {"color", "#ffffff"}}}}};
}

fs::path writeScene(const std::string& name, const nlohmann::json& canvas) {
  fs::path dir = fs::temp_directory_path() / "bq-bench-drawing";
  fs::create_directories(dir / "layouts/scenes");
  std::ofstream(dir / "layouts/scenes" / (name + ".json"))
      << nlohmann::json{{"name", name}, {"children", {canvas}}}.dump();
  return dir;
}

// A headless runtime of the game's own that draws every frame of the one scene, loaded.
std::unique_ptr<engine::Runtime> runtimeFor(const fs::path& dir, const std::string& scene) {
  engine::RuntimeOptions options;
  options.game = app::gameFacts();
  options.dataDir = dir / "data";
  options.layoutDir = dir / "layouts";
  options.resourceRoots = {fs::path(BUBBLEQUIZ_ASSET_DIR) / "resources",
                           fs::path(BUBBLEQUIZ_GENERATED_DIR) / "resources"};
  options.sceneLayouts = {scene};
  auto runtime = std::make_unique<engine::Runtime>(options);
  engine::installPlatform(*runtime);
  dynamic_cast<engine::HeadlessPresenter&>(*runtime->presenter()).setDrawEveryFrame(true);
  runtime->loadScene(0);
  runtime->runFrame();
  return runtime;
}

nlohmann::json background() {
  return {{"name", "background"},
          {"rect", {{"size", {1200, 1920}}}},
          {"components", {{{"type", "Image"}, {"picture", "Sprites/background_game"}}}}};
}

fs::path writeBusyScene() {
  nlohmann::json canvas = {{"name", "Canvas"}, {"rect", {{"size", {1200, 1920}}}}, {"children", {background()}}};
  for (int i = 0; i < 60; ++i) canvas["children"].push_back(bubble(i));
  for (int i = 0; i < 10; ++i) canvas["children"].push_back(label(i));
  return writeScene("drawing", canvas);
}

double peakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports kilobytes
}

void softwareFrameOf60BubblesAnd10Labels(benchmark::State& state) {
  std::unique_ptr<engine::Runtime> runtime = runtimeFor(writeBusyScene(), "drawing");
  engine::Object& canvas = *runtime->scene().child(0);

  long long frame = 0;
  for ([[maybe_unused]] auto _ : state) {
    ++frame;
    for (int i = 0; i < 60; ++i) {
      engine::Object& b = *canvas.child(1 + i);
      float t = static_cast<float>(frame) * 0.02f + static_cast<float>(i);
      b.setLocalPosition({std::sin(t * 0.7f) * 480, std::fmod(t * 40 + static_cast<float>(i) * 31, 1920.0f) - 960, 0});
      b.setLocalRotation({0, 0, std::sin(t) * 25});
    }
    runtime->runFrame();
  }
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(softwareFrameOf60BubblesAnd10Labels)->Unit(benchmark::kMillisecond);

// The language screen's line of names, as its layout sets it, laid out and drawn anew each frame (two
// texts by turns, so that no frame finds it set already): argument 0 the shipped names, 1 the same with one
// name of 20,000 letters in the middle.
void frameSettingTheLanguageLine(benchmark::State& state) {
  nlohmann::json line = {{"name", "LanguageLine"},
                         {"rect", {{"size", {1040, 180}}}},
                         {"position", {0, 700}},
                         {"components",
                          {{{"type", "Label"},
                            {"fontSize", 60},
                            {"bestFit", true},
                            {"minFontSize", 28},
                            {"separator", " - "},
                            {"outlineWidth", 6}}}}};
  nlohmann::json canvas = {{"name", "Canvas"}, {"rect", {{"size", {1200, 1920}}}}, {"children", {background(), line}}};
  std::unique_ptr<engine::Runtime> runtime = runtimeFor(writeScene("language_line", canvas), "language_line");
  engine::Object& label = *runtime->scene().child(0)->child(1);
  const std::string middle = state.range(0) == 0 ? "English" : std::string(20000, 'W');
  const std::vector<std::string> texts = {"Türkçe - " + middle + " - Deutsch - Français - Español",
                                          "Türkçe - " + middle + " - Deutsch - Français - Italiano"};
  std::size_t next = 0;
  for ([[maybe_unused]] auto _ : state) {
    engine::setLabelText(&label, texts[next++ % texts.size()]);
    runtime->runFrame();
  }
}
BENCHMARK(frameSettingTheLanguageLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A question's word set anew as a window at the canvas's own size draws the game screen's header (the cost
// of each new question's word): fitted by size, drawn, and its outline spread from its letters.
void outlinedWordSetAtFullSize(benchmark::State& state) {
  engine::Font font(app::gameFacts().fontFile);
  engine::TextRules rules;
  rules.largest = 104;
  rules.smallest = 24;
  rules.bestFit = true;
  rules.width = 760 - 2 * 8;
  rules.height = 130 - 2 * 8;
  const std::vector<std::string> words = {"Kaplumbağa", "Musikinstrumente", "Hen", "Gallina"};
  std::size_t next = 0;
  for ([[maybe_unused]] auto _ : state) {
    engine::TextLayout layout = engine::layoutText(words[next++ % words.size()], rules, font);
    engine::SurfacePtr letters = font.draw(layout, engine::HorizontalAlign::Center, 8);
    engine::SurfacePtr ring = engine::Font::ringAround(*letters, 8);
    benchmark::DoNotOptimize(ring.get());
  }
}
BENCHMARK(outlinedWordSetAtFullSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
