#include "content/media_cache.h"

#include "content/deployment.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/picture.h"
#include "engine/runtime.h"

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
  std::string url = deployment().mediaServerUrl;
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

}  // namespace

engine::Sequence imageDownloadFromServer(std::string fileName, engine::ObjectRef objectX, bool opaqueWhite) {
  if (refused(fileName)) co_return;
  std::filesystem::path path = cachePath(fileName);
  bool cached = engine::Files::exists(path);
  auto request = engine::runtime().web().get(cached ? localUrl(path) : mediaUrl(fileName));
  co_await engine::untilDone(*request);
  if (request->failed() || request->bytesReceived() == 0) co_return;
  engine::PictureRef picture = engine::pictureFromBytes(request->bytes(), fileName);
  if (!picture) co_return;  // a picture that does not decode is neither shown nor kept
  if (engine::Object* target = objectX.get())
    if (auto* image = target->get<engine::Image>()) {
      image->setPicture(picture);
      if (opaqueWhite) image->color = {1, 1, 1, 1};
    }
  if (!cached) engine::Files::writeAllBytes(path, request->bytes());
}

engine::Sequence mediaDownload(std::string fileName) {
  if (refused(fileName)) co_return;
  std::filesystem::path path = cachePath(fileName);
  if (engine::Files::exists(path)) co_return;
  auto request = engine::runtime().web().get(mediaUrl(fileName));
  co_await engine::untilDone(*request);
  if (request->failed() || request->bytesReceived() == 0) co_return;
  engine::Files::writeAllBytes(path, request->bytes());
}

}  // namespace content
