// The media cache: pictures and sounds that the game does not ship are fetched once from the media server
// and kept in the persistent data folder under their file name; later uses read the cached file.
// Both operations are sequences that the caller awaits: they are done when the co_await returns.
#pragma once

#include "engine/object.h"
#include "engine/sequence.h"

#include <filesystem>
#include <string>

namespace content {

// A name is used as one file name inside the data folder: one with "/" or "\", or "." or "..", or an
// empty one, is refused (nothing is requested or written).
bool isCacheableName(const std::string& fileName);
std::filesystem::path cachePath(const std::string& fileName);
// "file://" + path, or "file:///" + path on Android.
std::string localUrl(const std::filesystem::path& path);
// The media server's base URL followed by the percent-escaped file name.
std::string mediaUrl(const std::string& fileName);

// Puts the picture onto the image of `objectX`: from the cache when it is there, else from the media
// server, storing it. With `opaqueWhite` the image's colour becomes opaque white once the picture is set.
engine::Sequence imageDownloadFromServer(std::string fileName, engine::ObjectRef objectX, bool opaqueWhite);

// Makes sure the file is in the cache, downloading it when it is not.
engine::Sequence mediaDownload(std::string fileName);

}  // namespace content
