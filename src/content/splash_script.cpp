/*
 * Two sequences run side by side here: one plays the tune for nine seconds, the other loads the
 * catalogue, and neither waits for the other. When the tune's time is up, the per-frame check
 * leaves the screen and falls back on the shipped catalogue if none has been taken by then.
 * Loading lets the server's version answer update the stored "JsonVersion" first, then uses that
 * number to choose between a stored file and a new request. The sequences share no return values:
 * they meet in goNext, the settings and LevelControllerScript's languages.
 */
#include "content/splash_script.h"

#include "content/deployment.h"
#include "content/media_cache.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/runtime.h"

#include <cctype>
#include <charconv>

namespace content {
namespace {

const char* kVersionPath = "/VESKO001_Zubrik_JSON/GetVersion";
const char* kLanguagesPath = "/VESKO001_Zubrik_JSON/ListLanguages";

// Puts the catalogue where the other screens find it, replacing an earlier one. A null pointer
// there means that none has been taken yet, which is what frame() tests.
void takeCatalogue(Languages languages) {
  state::LevelControllerScript::languages = std::make_shared<const Languages>(std::move(languages));
}

// A catalogue without languages would leave the child nothing to play: it is neither taken nor stored,
// so the shipped copy serves instead.
std::optional<Languages> usable(std::optional<Languages> languages, const std::string& source) {
  // A catalogue that could not be read passes through as nothing without a message from here; only
  // an empty list is logged.
  if (languages && languages->empty()) {
    engine::log().warn("catalogue from " + source + " has no languages; not used");
    return std::nullopt;
  }
  return languages;
}

std::string_view trimmed(std::string_view text) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<Languages> readShippedCatalogue() {
  auto text = engine::runtime().resources().text("categories");
  if (!text) {
    engine::log().warn("the shipped catalogue \"categories\" is missing");
    return std::nullopt;
  }
  return readCatalogueDocument(*text, "the shipped catalogue");
}

std::filesystem::path SplashScript::storedCataloguePath(int version) {
  return engine::runtime().files().persistentDataPath() / ("categories_" + std::to_string(version) + ".txt");
}

// Scans the text instead of parsing it. In {"currentVersion":12} the key is found at 2, the number
// begins at 2 + 14 + 2 = 18, and the text up to the brace is "12". Another member between the
// number and the brace makes the whole answer count as holding no version.
std::optional<int> SplashScript::versionFromAnswer(std::string_view answer) {
  // Without the key there is no version: the number is never read from some other place.
  constexpr std::string_view key = "currentVersion";
  std::size_t at = answer.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t begin = at + key.size() + 2;  // the closing quote and the colon
  // substr throws when its start lies past the end, so an answer cut off right after the key has
  // to leave here.
  if (begin > answer.size()) return std::nullopt;
  std::string_view rest = answer.substr(begin);
  std::size_t brace = rest.find('}');
  if (brace == std::string_view::npos) return std::nullopt;
  std::string_view number = trimmed(rest.substr(0, brace));
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  int version = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), version);
  // from_chars stops at the first character that is no digit, so the end is compared too: "12a" is
  // refused, and so is a number too large for an int.
  if (number.empty() || error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return version;
}

void SplashScript::describe(engine::Members& m) {
  m.sequence("start", this, &SplashScript::start);
  m.sequence("LoadDataFromJson", this, &SplashScript::LoadDataFromJson);
  m.sequence("setJsonVersion", this, &SplashScript::setJsonVersion);
}

void SplashScript::onLoad() {
  engine::Settings& settings = engine::runtime().settings();
  // An absent key reads as 0 and so counts as a first start; the current language is then left as
  // it was.
  firstOpen = settings.getInt(KEY_FIRSTOPEN, 0) == 0;
  if (!firstOpen) state::LevelControllerScript::currentLanguage = settings.getInt(KEY_LANGUAGE, 0);
  state::MainScript::avatarNumber = settings.getInt("AvatarNumber", 1);
}

// The inner call makes this class's sequence, the outer one is Behaviour's start that runs it.
void SplashScript::onStart() { start(start()); }

void SplashScript::frame() {
  if (!goNext) return;
  // Whatever went wrong with the stored copy and the server, the later screens get a catalogue.
  if (!state::LevelControllerScript::languages)
    if (auto shipped = readShippedCatalogue()) takeCatalogue(std::move(*shipped));
  // Scene 1 is the language screen, scene 2 the level screen.
  engine::runtime().loadScene(firstOpen ? 1 : 2);
}

engine::Sequence SplashScript::start() {
  audio = &engine::soundPlayerOf(object());
  // Started, not awaited, so that a slow server cannot lengthen the nine seconds.
  start(LoadDataFromJson());
  audio->clip = engine::soundClip("Sounds/bolumloop");
  audio->loop = true;
  audio->play();
  co_await engine::wait(9);
  goNext = true;
}

engine::Sequence SplashScript::LoadDataFromJson() {
  engine::Runtime& rt = engine::runtime();
  int version = rt.settings().getInt("JsonVersion", -1);
  bool network = rt.app().networkReachable();
  if (version == -1 && !network) {
    if (auto shipped = readShippedCatalogue()) takeCatalogue(std::move(*shipped));
    co_await engine::nextFrame();
    co_return;
  }
  if (network) {
    start(setJsonVersion());
    // The version request gets two seconds. An answer that comes later no longer changes which
    // file this run looks for.
    co_await engine::wait(2);
  }
  // Read again because setJsonVersion may have stored a newer number meanwhile.
  version = rt.settings().getInt("JsonVersion", -1);
  std::filesystem::path stored = storedCataloguePath(version);
  if (engine::Files::exists(stored) && rt.app().platform() != engine::Platform::Web) {
    auto request = rt.web().get(localUrl(stored));
    co_await engine::untilDone(*request);
    if (auto languages = usable(readServerAnswer(request->text(), stored.string()), stored.string())) {
      takeCatalogue(std::move(*languages));
    } else {
      // A stored file that does not read must not lock this version out: ask the server, and let a
      // readable answer take the broken file's place.
      co_await requestLanguageList(stored, true);
    }
  } else {
    co_await requestLanguageList(stored, false);
  }
  co_await engine::nextFrame();
}

engine::Sequence SplashScript::requestLanguageList(std::filesystem::path storedFile, bool replaceBrokenFile) {
  std::string url = deployment().contentServerUrl + kLanguagesPath;
  auto request = engine::runtime().web().get(url);
  co_await engine::untilDone(*request);
  if (request->failed()) co_return;
  auto languages = usable(readServerAnswer(request->text(), url), url);
  if (!languages) co_return;
  takeCatalogue(std::move(*languages));
  // Only readable answers are stored, and a good stored copy is never replaced.
  if (replaceBrokenFile || !engine::Files::exists(storedFile)) engine::Files::writeAllBytes(storedFile, request->bytes());
}

// Hands its result over through the stored setting. A failed request or an answer without a
// version leaves the earlier number in place, so a copy stored under it can still be used.
engine::Sequence SplashScript::setJsonVersion() {
  std::string url = deployment().contentServerUrl + kVersionPath;
  auto request = engine::runtime().web().get(url);
  co_await engine::untilDone(*request);
  if (request->failed()) co_return;
  auto version = versionFromAnswer(request->text());
  if (!version) {
    engine::log().warn("content version answer from " + url + " holds no version");
    co_return;
  }
  engine::runtime().settings().setInt("JsonVersion", *version);
}

}  // namespace content
