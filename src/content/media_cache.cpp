#include "content/media_cache.h"

#include "content/game_session.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/files_on_demand.h"
#include "engine/media/image.h"
#include "engine/scene/runtime.h"

#include <cctype>
#include <functional>
#include <initializer_list>
#include <optional>

namespace content {

bool isCacheableName(const std::string& fileName) {
  // Longer names than a file system holds would be downloaded again at every use.
  constexpr std::size_t kLongestFileName = 255;
  return !fileName.empty() && fileName.size() <= kLongestFileName && fileName != "." && fileName != ".." &&
         fileName.find_first_of("/\\") == std::string::npos && fileName.find('\0') == std::string::npos;
}

std::filesystem::path cachePath(const std::string& fileName) {
  // A folder of their own, so that no media name can ever meet one of the game's own files.
  return engine::runtime().files().persistentDataPath() / "media" / fileName;
}

void keepMediaAsCache(engine::Files& files) {
  files.keepAsCache(files.persistentDataPath() / "media", kMediaBudgetBytes, kRoomKeptForProgress);
}

std::string mediaUrl(const std::string& fileName) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = session().deployment.mediaServerUrl;
  for (unsigned char c : fileName) {
    bool unreserved = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved && c < 0x80) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

namespace {

bool refused(const std::string& fileName) {
  if (isCacheableName(fileName)) return false;
  engine::log().warn("media file name \"" + fileName +
                     "\" is not a plain file name the data folder can hold; not fetched");
  return true;
}

// The media server's bytes for a URL, or none when the request fails or outlasts the media patience, so
// that a question never waits long on a media server that hangs.
engine::SequenceOf<std::string> bytesAt(std::string url) {
  auto request = engine::runtime().web().get(url, kMediaPatienceSeconds);
  co_await engine::untilDone(*request);
  co_return request->failed() ? std::string() : request->bytes();
}

// Earlier versions cached media beside the game's own files. Such a copy moves into the media folder when
// it decodes, so that a device without a network keeps what it had; one that does not decode may be one of
// the game's own files, and stays where it is.
template <class Media>
void adoptEarlierCopy(const std::string& fileName, const std::function<Media(std::string bytes)>& decode) {
  std::filesystem::path earlier = engine::runtime().files().persistentDataPath() / fileName;
  std::optional<std::string> bytes = engine::Files::readAllBytes(earlier);
  if (!bytes || !decode(std::move(*bytes))) return;
  std::error_code error;
  std::filesystem::create_directories(cachePath(fileName).parent_path(), error);
  std::filesystem::rename(earlier, cachePath(fileName), error);
}

// A media file as the game can use it: the cached copy while it still decodes, else the media server's,
// which is kept once it decodes. A cached copy that no longer decodes is removed, so that it is fetched
// again. Null when neither gives one, or when there is no network to ask.
template <class Media>
engine::SequenceOf<Media> cachedOrDownloaded(std::string fileName, std::function<Media(std::string bytes)> decode) {
  if (refused(fileName)) co_return nullptr;
  std::filesystem::path path = cachePath(fileName);
  // A download's copy is written on the writer's thread, so that the disk never holds up a frame; a use
  // that comes before it has landed waits for it rather than fetching the file again.
  engine::Files::waitForWrites(path);
  if (!engine::Files::exists(path)) adoptEarlierCopy(fileName, decode);
  if (engine::Files::exists(path)) {
    if (Media cached = decode(engine::Files::readAllBytes(path).value_or(""))) co_return cached;
    engine::log().warn("cached " + fileName + " no longer decodes; removed, to be fetched again");
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  if (!engine::runtime().app().networkReachable()) co_return nullptr;
  std::string bytes = co_await bytesAt(mediaUrl(fileName));
  if (bytes.empty()) co_return nullptr;
  Media downloaded = decode(bytes);
  if (!downloaded) co_return nullptr;  // what does not decode is neither used nor kept
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  engine::Files::writeAllBytesLater(path, std::move(bytes));
  co_return downloaded;
}

}  // namespace

engine::SequenceOf<engine::PictureRef> mediaPicture(const std::string& fileName) {
  return cachedOrDownloaded<engine::PictureRef>(
      fileName, [fileName](const std::string& bytes) { return engine::pictureFromBytes(bytes, fileName); });
}

engine::SequenceOf<engine::SoundClipRef> mediaSound(const std::string& fileName) {
  return cachedOrDownloaded<engine::SoundClipRef>(
      fileName, [fileName](std::string bytes) { return engine::decodedSoundFromBytes(fileName, std::move(bytes)); });
}

namespace {

constexpr std::initializer_list<const char*> kPictureFiles{".png", ".svg"};
constexpr std::initializer_list<const char*> kSoundFiles{".ogg", ".wav"};

std::string pictureResourceOf(const Concept& item) {
  return "Sprites/categoryImages/" + engine::baseName(item.imageFileName);
}
std::string speechResourceOf(const Concept& item) { return "Sounds/" + engine::baseName(item.soundFileName); }
std::string nameResourceOf(const Quiz& quiz) { return "Sounds/AnaKavramlar/" + engine::baseName(quiz.soundFileName); }

// Waits until a shipped resource that the platform holds back is here (at once when none is held back).
engine::Sequence untilShippedIsHere(const std::string& resourcePath, std::initializer_list<const char*> files) {
  std::optional<std::filesystem::path> heldBack = engine::runtime().resources().findHeldBack(resourcePath, files);
  if (!heldBack) co_return;
  engine::platformFilesOnDemand().askFor({*heldBack});
  co_await engine::until([file = *heldBack] { return !engine::platformFilesOnDemand().heldBack(file); });
}

}  // namespace

engine::SequenceOf<engine::PictureRef> cataloguePicture(std::string resourcePath, std::string fileName) {
  co_await untilShippedIsHere(resourcePath, kPictureFiles);
  if (engine::PictureRef shipped = engine::loadPicture(engine::runtime().resources(), resourcePath)) co_return shipped;
  co_return co_await mediaPicture(fileName);
}

engine::SequenceOf<engine::SoundClipRef> catalogueSound(std::string resourcePath, std::string fileName) {
  co_await untilShippedIsHere(resourcePath, kSoundFiles);
  if (engine::runtime().resources().find(resourcePath, kSoundFiles)) co_return engine::soundClip(resourcePath);
  co_return co_await mediaSound(fileName);
}

engine::SequenceOf<engine::PictureRef> conceptPicture(const Concept& shown) {
  return cataloguePicture(pictureResourceOf(shown), shown.imageFileName);
}

engine::SequenceOf<engine::SoundClipRef> conceptSpeech(const Concept& asked) {
  return catalogueSound(speechResourceOf(asked), asked.soundFileName);
}

engine::SequenceOf<engine::SoundClipRef> quizNameSpeech(const Quiz& quiz) {
  return catalogueSound(nameResourceOf(quiz), quiz.soundFileName);
}

std::vector<std::filesystem::path> heldBackMediaOf(const Quiz& quiz) {
  const engine::Resources& resources = engine::runtime().resources();
  std::vector<std::filesystem::path> files;
  auto add = [&](const std::string& resourcePath, std::initializer_list<const char*> kinds) {
    if (auto file = resources.findHeldBack(resourcePath, kinds)) files.push_back(std::move(*file));
  };
  add(nameResourceOf(quiz), kSoundFiles);
  for (const Concept& item : quiz.subCategories) {
    add(pictureResourceOf(item), kPictureFiles);
    add(speechResourceOf(item), kSoundFiles);
  }
  return files;
}

std::vector<std::filesystem::path> heldBackMediaOf(const Level& level) {
  std::vector<std::filesystem::path> files;
  for (const Quiz& quiz : level.mainCategories) {
    std::vector<std::filesystem::path> ofQuiz = heldBackMediaOf(quiz);
    files.insert(files.end(), ofQuiz.begin(), ofQuiz.end());
  }
  return files;
}

engine::SequenceOf<engine::PictureRef> languageFlag(const Language& language) {
  return cataloguePicture("Sprites/" + engine::baseName(language.languageImageName), language.languageImageName);
}

engine::Sequence showPicture(engine::ObjectRef target, engine::SequenceOf<engine::PictureRef> picture) {
  engine::PictureRef shown = co_await std::move(picture);
  auto* image = target ? target->get<engine::Image>() : nullptr;
  if (!shown || !image) co_return;
  image->setPicture(shown);
  image->color = engine::Color{1, 1, 1, 1};
}

}  // namespace content
