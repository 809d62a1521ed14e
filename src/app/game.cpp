#include "app/game.h"

#include "app/behaviour_types.h"
#include "app/deployment.h"
#include "content/events.h"
#include "content/game_session.h"
#include "content/media_cache.h"
#include "content/media_prefetch.h"
#include "content/parents_settings.h"
#include "content/rewards.h"
#include "content/scenes.h"
#include "content/stored_keys.h"
#include "engine/core/trace.h"
#include "engine/platform/platform.h"
#include "engine/scene/layout.h"
#include "engine/script/script.h"
#include "market/market_catalogue.h"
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

DataFolders dataFolders() {
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  fs::path installed = program.parent_path() / BUBBLEQUIZ_DATA_FROM_PROGRAM;
  if (!error && fs::exists(installed / "deployment.json", error)) return {installed, installed / "generated"};
  return {BUBBLEQUIZ_ASSET_DIR, BUBBLEQUIZ_GENERATED_DIR};
}

content::Deployment readDeployment(const GameOptions& options) {
  content::Deployment settings;
  fs::path defaults = dataFolders().assets / "deployment.json";
  applyDeployment(readText(defaults), defaults.string(), settings);
  if (options.config) applyDeployment(readText(*options.config), options.config->string(), settings);
  return settings;
}

engine::GameFacts gameFacts() {
  // Debian's fonts-comfortaa: rounded letters that small children recognise, with the Turkish ones, and
  // Greek and Cyrillic. The scripts it lacks come from Debian's Noto fonts (fonts-noto-core,
  // fonts-noto-color-emoji), bold like it, and Chinese, Japanese and Korean from WenQuanYi Micro Hei
  // (fonts-wqy-microhei, 5 MB where Noto's CJK is some 100 MB), so that no name of a served catalogue shows
  // as boxes. WenQuanYi comes after the emoji font: it also has hearts, card suits and arrows, which would
  // otherwise lose their colours, and the emoji font has no letters of its own to take from it.
  const std::filesystem::path noto = "/usr/share/fonts/truetype/noto";
  engine::GameFacts game;
  game.name = "bubblequiz";
  game.canvasSize = {1200, 1920};
  game.fontFile = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
  game.fallbackFontFiles = {noto / "NotoSansArabic-Bold.ttf", noto / "NotoSansHebrew-Bold.ttf",
                            noto / "NotoSans-Bold.ttf", noto / "NotoColorEmoji.ttf",
                            "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
  game.appId = "org.bubblequiz.game";  // the desktop entry's name and its StartupWMClass (packaging/)
  game.icon = "icon";
  game.buttonClick = "Sounds/click";
  return game;
}

engine::RuntimeOptions runtimeOptions(const GameOptions& options, const content::Deployment& deployment) {
  DataFolders data = dataFolders();
  engine::RuntimeOptions r;
  r.game = gameFacts();
  r.headless = options.headless;
  r.fullscreen = options.fullscreen;
  // Absolute, so that the paths made from it stay right whatever the working folder becomes.
  r.dataDir = fs::absolute(options.dataDir ? *options.dataDir : engine::defaultPersistentDataPath(r.game.name));
  r.resourceRoots = {data.assets / "resources", data.generated / "resources"};
  r.layoutDir = data.assets / "layouts";
  r.sceneLayouts = content::sceneLayoutNames();
  r.web.timeoutSeconds = deployment.requestTimeoutSeconds;
  r.web.maxAnswerBytes = deployment.maxAnswerBytes;
  r.app = options.app;
  r.seed = seedFor(options);
  r.seedFixed = options.seed != 0;
  return r;
}

void checkAllLayouts(engine::Runtime& runtime) {
  for (const std::string& name : runtime.resources().allLayouts())
    runtime.resources().layout(name).build(runtime.resources());
}

void checkShippedCatalogues() { market::readMarketCatalogue(); }

namespace {

// Rewards a development start asks for, stored before anything reads them, in one write.
void storeStartingRewards(const GameOptions& options, const content::GameSession& session, engine::Settings& settings) {
  engine::Settings::Batch oneWrite(settings);
  for (int type = 1; type <= content::kPacketTypes; ++type)
    if (int added = options.grantPackets[static_cast<std::size_t>(type - 1)]; added > 0)
      settings.setInt(content::keys::packetCount(type), content::packetCount(settings, type) + added);
  for (int slot : options.earnSlots) content::earnSlot(settings, session.place().language, slot);
}

// What the splash screen and the menus would have left for a start at a later scene.
void takeStartingPlace(const GameOptions& options, content::GameSession& session) {
  auto text = content::shippedCatalogueText();
  auto shipped = text ? text->read(static_cast<std::size_t>(options.language)) : std::nullopt;
  if (!shipped) throw UsageError("--scene: the shipped catalogue does not read");
  session.takeCatalogue(std::make_shared<const content::Languages>(std::move(*shipped)), text);
  const content::Languages& languages = *session.catalogue();
  if (options.language >= static_cast<int>(languages.size()))
    throw UsageError("--language: the catalogue has " + std::to_string(languages.size()) + " languages");
  const auto& levels = languages[static_cast<std::size_t>(options.language)].levels;
  if (options.level > static_cast<int>(levels.size()))
    throw UsageError("--level: language " + std::to_string(options.language) + " has " + std::to_string(levels.size()) +
                     " levels");
  session.startAt({options.language, options.level, options.category, session.place().avatar});
}

}  // namespace

std::unique_ptr<engine::Runtime> startGame(const GameOptions& options) {
  registerBehaviourTypes();
  content::Deployment deployment = readDeployment(options);
  auto runtime = std::make_unique<engine::Runtime>(runtimeOptions(options, deployment));
  content::keepMediaAsCache(runtime->files());
  content::Build build{BUBBLEQUIZ_VERSION_INTERNAL, deployment.minimumSystemLevel,
                       content::storeOf(options.app.platform, deployment)};
  auto session = std::make_unique<content::GameSession>(std::move(deployment), build, runtime->settings());
  content::GameSession& game = *session;
  runtime->addService(std::move(session));
  runtime->addService(std::make_unique<content::GameEvents>());
  engine::installPlatform(*runtime);
  content::tieMixVolumesToSettings(*runtime);
  // A page builds each layout when it first loads instead, which throws the same error naming the file
  // and the member, and stops the game there (engine/platform/browser.cpp).
  if (!engine::kRunsOnAWebPage) checkAllLayouts(*runtime);
  checkShippedCatalogues();
  runtime->addSystem(std::make_unique<content::MediaPrefetch>());
  if (!options.autoplay.empty()) runtime->addSystem(std::make_unique<quiz::Autoplay>(options.autoplay));
  if (options.scene && *options.scene > 0) takeStartingPlace(options, game);
  storeStartingRewards(options, game, runtime->settings());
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
  engine::runWindowed(std::move(runtime));
  return 0;
}

}  // namespace app
