#include "app/game.h"

#include "app/behaviour_types.h"
#include "app/deployment.h"
#include "content/deployment.h"
#include "content/process_state.h"
#include "content/splash_script.h"
#include "engine/layout.h"
#include "engine/platform.h"
#include "engine/script.h"
#include "engine/trace.h"
#include "quiz/autoplay.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

namespace app {
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ConfigError(file.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::uint32_t seedFor(const GameOptions& options) {
  if (options.seed != 0) return options.seed;
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

const std::vector<std::string>& sceneLayouts() {
  static const std::vector<std::string> scenes = {"splash", "language", "level", "category", "game"};
  return scenes;
}

engine::RuntimeOptions runtimeOptions(const GameOptions& options) {
  fs::path assets = BUBBLEQUIZ_ASSET_DIR;
  content::Deployment settings;
  fs::path defaults = assets / "deployment.json";
  applyDeployment(readText(defaults), defaults.string(), settings);
  if (options.config) applyDeployment(readText(*options.config), options.config->string(), settings);
  content::deployment() = settings;

  engine::RuntimeOptions r;
  r.headless = options.headless;
  // Absolute, because cached files are read back through "file://" + path.
  r.dataDir = fs::absolute(options.dataDir ? *options.dataDir : engine::defaultPersistentDataPath());
  r.resourceRoots = {assets / "resources", fs::path(BUBBLEQUIZ_GENERATED_DIR) / "resources"};
  r.layoutDir = assets / "layouts";
  r.sceneLayouts = sceneLayouts();
  r.web.timeoutSeconds = settings.requestTimeoutSeconds;
  r.web.maxAnswerBytes = settings.maxAnswerBytes;
  r.app = options.app;
  r.seed = seedFor(options);
  return r;
}

void checkAllLayouts(engine::Runtime& runtime) {
  for (const std::string& name : runtime.resources().allLayouts()) runtime.resources().layout(name).build(runtime.resources());
}

namespace {

// What the splash screen and the menus would have left for a start at a later scene.
void takeStartingPlace(const GameOptions& options) {
  using namespace state;
  if (!LevelControllerScript::languages) {
    auto shipped = content::readShippedCatalogue();
    if (!shipped) throw UsageError("--scene: the shipped catalogue does not read");
    LevelControllerScript::languages = std::make_shared<const content::Languages>(std::move(*shipped));
  }
  const content::Languages& languages = *LevelControllerScript::languages;
  if (options.language >= static_cast<int>(languages.size()))
    throw UsageError("--language: the catalogue has " + std::to_string(languages.size()) + " languages");
  const auto& levels = languages[static_cast<std::size_t>(options.language)].levels;
  if (options.level > static_cast<int>(levels.size()))
    throw UsageError("--level: language " + std::to_string(options.language) + " has " +
                     std::to_string(levels.size()) + " levels");
  LevelControllerScript::currentLanguage = options.language;
  LevelControllerScript::level = options.level;
  CategoryScript::category_number = options.category;
  CategoryScript::levelsInfo = levels;
  CategoryScript::currentlevelInfo = levels[static_cast<std::size_t>(options.level - 1)];
}

}  // namespace

std::unique_ptr<engine::Runtime> startGame(const GameOptions& options) {
  registerBehaviourTypes();
  auto runtime = std::make_unique<engine::Runtime>(runtimeOptions(options));
  engine::installPlatform(*runtime);
  checkAllLayouts(*runtime);
  if (!options.autoplay.empty()) runtime->addSystem(std::make_unique<quiz::Autoplay>(options.autoplay));
  if (options.scene && *options.scene > 0) takeStartingPlace(options);
  runtime->loadScene(options.scene.value_or(0));
  return runtime;
}

int runGame(const GameOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<engine::ScriptCommand> script;
  if (options.script) script = engine::parseScript(readText(*options.script), options.script->string());
  if (options.trace) engine::trace().setOutput(&out);
  auto runtime = startGame(options);

  if (options.script) return engine::ScriptRunner(std::move(script), options.script->string()).run(*runtime, out, err);
  if (options.headless) {
    while (runtime->clock().time() + 1e-9 < options.seconds && runtime->runFrame()) {
    }
    return 0;
  }
  while (runtime->runFrame()) runtime->presenter()->waitForNextFrame();
  return 0;
}

}  // namespace app
