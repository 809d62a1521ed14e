#include "content/media_cache.h"

#include "content/game_session.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/runtime.h"

#include <cctype>

namespace content {

bool isCacheableName(const std::string& fileName) {
  return !fileName.empty() && fileName != "." && fileName != ".." &&
         fileName.find_first_of("/\\") == std::string::npos && fileName.find('\0') == std::string::npos;
}

std::filesystem::path cachePath(const std::string& fileName) {
  return engine::runtime().files().persistentDataPath() / fileName;
}

std::string localUrl(const std::filesystem::path& path) {
  bool android = engine::runtime().app().platform() == engine::Platform::Android;
  return (android ? "file:///" : "file://") + path.string();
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
  engine::log().warn("media file name \"" + fileName + "\" is not a plain file name; not fetched");
  return true;
}

// A media file's bytes, from the cache when it is there, else from the media server; empty when neither
// has them. `downloaded` tells the caller that the bytes are not cached yet.
struct MediaBytes {
  std::string bytes;
  bool downloaded = false;
};

engine::SequenceOf<MediaBytes> fetch(std::string fileName) {
  std::filesystem::path path = cachePath(fileName);
  bool cached = engine::Files::exists(path);
  auto request = engine::runtime().web().get(cached ? localUrl(path) : mediaUrl(fileName));
  co_await engine::untilDone(*request);
  if (request->failed() || request->bytesReceived() == 0) co_return MediaBytes{};
  co_return MediaBytes{request->bytes(), !cached};
}

}  // namespace

engine::SequenceOf<engine::PictureRef> mediaPicture(std::string fileName) {
  if (refused(fileName)) co_return nullptr;
  MediaBytes file = co_await fetch(fileName);
  if (file.bytes.empty()) co_return nullptr;
  engine::PictureRef picture = engine::pictureFromBytes(file.bytes, fileName);
  // A picture that does not decode is neither shown nor kept.
  if (picture && file.downloaded) engine::Files::writeAllBytes(cachePath(fileName), file.bytes);
  co_return picture;
}

engine::SequenceOf<engine::SoundClipRef> mediaSound(std::string fileName) {
  if (refused(fileName)) co_return nullptr;
  MediaBytes file = co_await fetch(fileName);
  if (file.bytes.empty()) {
    engine::log().warn("sound \"" + fileName + "\" is neither shipped nor cached; nothing is spoken");
    co_return nullptr;
  }
  if (file.downloaded) engine::Files::writeAllBytes(cachePath(fileName), file.bytes);
  co_return engine::soundClipFromBytes(fileName, std::move(file.bytes));
}

engine::SequenceOf<engine::PictureRef> cataloguePicture(std::string resourcePath, std::string fileName) {
  if (engine::PictureRef shipped = engine::loadPicture(engine::runtime().resources(), resourcePath)) co_return shipped;
  co_return co_await mediaPicture(std::move(fileName));
}

engine::SequenceOf<engine::SoundClipRef> catalogueSound(std::string resourcePath, std::string fileName) {
  if (engine::runtime().resources().find(resourcePath, {".ogg", ".wav"})) co_return engine::soundClip(resourcePath);
  co_return co_await mediaSound(std::move(fileName));
}

engine::SequenceOf<engine::PictureRef> conceptPicture(const Concept& shown) {
  return cataloguePicture("Sprites/categoryImages/" + engine::baseName(shown.imageFileName), shown.imageFileName);
}

engine::SequenceOf<engine::SoundClipRef> conceptSpeech(const Concept& asked) {
  return catalogueSound("Sounds/" + engine::baseName(asked.soundFileName), asked.soundFileName);
}

engine::SequenceOf<engine::SoundClipRef> quizNameSpeech(const Quiz& quiz) {
  return catalogueSound("Sounds/AnaKavramlar/" + engine::baseName(quiz.soundFileName), quiz.soundFileName);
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
