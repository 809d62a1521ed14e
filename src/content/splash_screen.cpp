#include "content/splash_screen.h"

#include "content/catalogue.h"
#include "content/game_session.h"
#include "content/scenes.h"
#include "content/server_answers.h"
#include "content/stored_keys.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/media/image.h"
#include "engine/media/sound.h"
#include "engine/scene/runtime.h"

#include <algorithm>

namespace content {
namespace {

constexpr const char* kVersionPath = "/VESKO001_Zubrik_JSON/GetVersion";
constexpr const char* kLanguagesPath = "/VESKO001_Zubrik_JSON/ListLanguages";

// Read for the chosen language only (see KeptLevels); the session keeps the text for the others. A
// catalogue without languages would leave the child nothing to play: it is neither taken nor stored, so
// the shipped copy serves instead.
bool takeCatalogue(std::shared_ptr<const CatalogueText> text) {
  if (!text) return false;
  auto languages = text->read(static_cast<std::size_t>(session().place().language));
  if (!languages) return false;
  if (languages->empty()) {
    engine::log().warn("catalogue from " + text->source + " has no languages; not used");
    return false;
  }
  session().takeCatalogue(std::make_shared<const Languages>(std::move(*languages)), std::move(text));
  return true;
}

std::shared_ptr<const CatalogueText> serverAnswer(std::string text, std::string source) {
  return std::make_shared<const CatalogueText>(
      CatalogueText{std::move(text), CatalogueText::Form::ServerAnswer, std::move(source)});
}

}  // namespace

std::filesystem::path SplashScreen::storedCataloguePath(int version) {
  return engine::runtime().files().persistentDataPath() / ("categories_" + std::to_string(version) + ".txt");
}

void SplashScreen::onLoad() { languageChosen_ = session().languageChosen(); }

void SplashScreen::describe(engine::Members& m) { m.required("progress", progress); }

void SplashScreen::onStart() {
  startedAt_ = engine::runtime().clock().time();
  start(showThenLeave());
}

void SplashScreen::frame() {
  auto* bar = progress ? progress->get<engine::Image>() : nullptr;
  if (!bar) return;
  double gone = (engine::runtime().clock().time() - startedAt_) / kSeconds;
  bar->fillAmount = static_cast<float>(std::clamp(gone, 0.0, 1.0));
}

engine::Sequence SplashScreen::showThenLeave() {
  engine::SoundPlayer& tune = engine::soundPlayerOf(object());
  start(loadCatalogue());
  tune.mix = engine::SoundMix::Music;
  tune.clip = engine::soundClip("Sounds/bolumloop");
  tune.loop = true;
  tune.play();
  co_await engine::wait(kSeconds);
  co_await engine::nextFrame();
  // Whatever went wrong with the stored copy and the server, the later screens get a catalogue.
  if (!session().catalogue()) takeCatalogue(shippedCatalogueText());
  openScene(languageChosen_ ? Scene::Level : Scene::Language);
}

engine::Sequence SplashScreen::loadCatalogue() {
  engine::Runtime& rt = engine::runtime();
  int version = rt.settings().getInt(keys::kContentVersion, -1);
  bool network = rt.app().networkReachable();
  if (version == -1 && !network) {
    takeCatalogue(shippedCatalogueText());
    co_return;
  }
  if (network) {
    start(askContentVersion());
    co_await engine::wait(2);
  }
  version = rt.settings().getInt(keys::kContentVersion, -1);
  if (version < 0) {
    // A list kept under no version would be read by every later start whose check fails too, and keep
    // newer content out: it is used, not kept, and one that earlier versions kept goes.
    std::error_code ignored;
    std::filesystem::remove(storedCataloguePath(-1), ignored);
    co_await requestLanguageList(std::nullopt, false);
    co_return;
  }
  std::filesystem::path stored = storedCataloguePath(version);
  if (engine::Files::exists(stored) && rt.app().platform() != engine::Platform::Web) {
    if (!takeCatalogue(serverAnswer(engine::Files::readAllBytes(stored).value_or(""), stored.string()))) {
      // A stored file that does not read must not lock this version out: ask the server, and let a
      // readable answer take the broken file's place.
      co_await requestLanguageList(stored, true);
    }
  } else {
    co_await requestLanguageList(stored, false);
  }
}

engine::Sequence SplashScreen::requestLanguageList(std::optional<std::filesystem::path> storedFile,
                                                   bool replaceBrokenFile) {
  std::string url = session().deployment.contentServerUrl + kLanguagesPath;
  auto request = engine::runtime().web().get(url);
  co_await engine::untilDone(*request);
  if (request->failed()) co_return;
  if (!takeCatalogue(serverAnswer(request->text(), url))) co_return;
  // Only readable answers are stored, and a good stored copy is never replaced.
  if (storedFile && (replaceBrokenFile || !engine::Files::exists(*storedFile)))
    engine::Files::writeAllBytes(*storedFile, request->bytes());
}

engine::Sequence SplashScreen::askContentVersion() {
  std::string url = session().deployment.contentServerUrl + kVersionPath;
  auto request = engine::runtime().web().get(url);
  co_await engine::untilDone(*request);
  if (request->failed()) co_return;
  std::string why;
  const std::optional<ContentVersionAnswer> answer = readContentVersionAnswer(request->text(), &why);
  if (!answer) {
    engine::log().warn("content version answer from " + url + " holds no version: " + why);
    co_return;
  }
  engine::runtime().settings().setInt(keys::kContentVersion, answer->currentVersion);
}

}  // namespace content
