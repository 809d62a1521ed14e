/*
 * Turns PNG, JPEG and SVG bytes into pictures of plain RGBA pixels and keeps those read from
 * resource files for reuse. Downloaded bytes and resource paths go through the same decoder, which
 * hands back null and an error text for its caller to log. Resource files also pass through one
 * process-wide map, where an entry holds as long as the file's write time and size are unchanged.
 * A drawing keeps its source text, so it can be rasterised again at another size.
 */
#include "engine/picture.h"

#include "engine/fields.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace engine {
namespace fs = std::filesystem;

namespace {

// Counted up atomically, so pictures built on different threads still get different ids.
std::atomic<std::uint64_t> nextPictureId{1};

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// SDL_image leaks what it parsed of an SVG that gives itself no size, and such a picture would be empty
// anyway: it is refused before it gets there.
bool svgWithoutSize(std::string_view bytes) {
  std::size_t root = bytes.substr(0, 4096).find("<svg");  // where SDL_image looks for it too
  if (root == std::string_view::npos) return false;
  std::size_t end = bytes.find('>', root);
  if (end == std::string_view::npos) return true;
  // Just the root's opening tag is searched. A width without a height is not enough on its own,
  // but a viewBox makes up for it.
  std::string_view tag = bytes.substr(root, end - root);
  bool sized = tag.find("width=") != std::string_view::npos && tag.find("height=") != std::string_view::npos;
  return !sized && tag.find("viewBox=") == std::string_view::npos;
}

std::vector<std::uint8_t> rgbaPixels(SDL_Surface& decoded, std::string& error) {
  Surface rgba(SDL_ConvertSurfaceFormat(&decoded, SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
  if (!rgba) {
    error = SDL_GetError();
    return {};
  }
  // Rows are packed tight here, while a surface may pad each row to its pitch, so they are copied
  // one by one: a 3 x 2 picture takes 24 bytes, its second row starting at byte 12.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  return pixels;
}

// SDL_image tells PNG, JPEG and SVG apart by their first bytes.
PictureRef decode(std::string_view bytes, const std::string& name, std::string& error) {
  if (svgWithoutSize(bytes)) {
    error = "the SVG has no width and height";
    return nullptr;
  }
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // Asked before loading, because the load closes the stream. The answer decides whether the bytes
  // are kept for drawnAt.
  bool drawing = stream && IMG_isSVG(stream);
  Surface decoded(stream ? IMG_Load_RW(stream, 1) : nullptr, &SDL_FreeSurface);
  if (!decoded) {
    error = IMG_GetError();
    return nullptr;
  }
  if (decoded->w <= 0 || decoded->h <= 0) {
    error = "the picture is empty";
    return nullptr;
  }
  std::vector<std::uint8_t> pixels = rgbaPixels(*decoded, error);
  if (pixels.empty()) return nullptr;
  return std::make_shared<Picture>(name, decoded->w, decoded->h, std::move(pixels),
                                   drawing ? std::string(bytes) : std::string());
}

struct CachedFile {
  fs::file_time_type written;
  std::uintmax_t size = 0;
  PictureRef picture;  // null for a file that did not decode: it is logged once, not on every load
};

// Pictures stay while anything shows them; beyond this many files, those nobody holds are let go.
constexpr std::size_t kKeptPictureFiles = 256;

// The map has no lock of its own, so resource pictures must be loaded from one thread at a time.
std::map<std::string, CachedFile>& pictureFiles() {
  static std::map<std::string, CachedFile> files;
  return files;
}

void forgetUnusedPictures() {
  auto& files = pictureFiles();
  if (files.size() < kKeptPictureFiles) return;
  // A count of 1 is the map's own reference. A file that did not decode counts 0, so it is dropped
  // too, and its next load decodes and logs it again.
  std::erase_if(files, [](const auto& entry) { return entry.second.picture.use_count() <= 1; });
}

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

Picture::Picture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, std::string svgSource)
    : id_(nextPictureId++),
      name_(std::move(name)),
      width_(width),
      height_(height),
      rgba_(std::move(rgba)),
      svgSource_(std::move(svgSource)) {}

std::vector<std::uint8_t> Picture::drawnAt(int width, int height) const {
  if (!isDrawing()) return {};
  SDL_RWops* stream = SDL_RWFromConstMem(svgSource_.data(), static_cast<int>(svgSource_.size()));
  Surface drawn(stream ? IMG_LoadSizedSVG_RW(stream, width, height) : nullptr, &SDL_FreeSurface);
  // The sized loader leaves the stream open, unlike IMG_Load_RW with its 1 in decode, so it is
  // closed here.
  if (stream) SDL_RWclose(stream);
  std::string error;
  // Callers count on exactly width * height * 4 bytes, so a surface of another size is a failure.
  if (!drawn || drawn->w != width || drawn->h != height) return {};
  return rgbaPixels(*drawn, error);
}

PictureRef pictureFromBytes(std::string_view bytes, const std::string& fileName) {
  std::string error;
  PictureRef picture = decode(bytes, baseName(fileName), error);
  if (!picture) log().warn("picture \"" + fileName + "\" does not decode: " + error);
  return picture;
}

PictureRef loadPicture(const Resources& resources, const std::string& path) {
  auto file = resources.find(path, {".png", ".svg"});
  if (!file) return nullptr;
  std::error_code ec;
  CachedFile current{fs::last_write_time(*file, ec), fs::file_size(*file, ec), nullptr};
  auto& files = pictureFiles();
  if (auto it = files.find(file->string());
      it != files.end() && it->second.written == current.written && it->second.size == current.size)
    return it->second.picture;

  // Reached for a new or changed file, not on a cache hit. Pictures still held elsewhere stay, so
  // the map can grow past its limit.
  forgetUnusedPictures();
  std::string error;
  std::string name = baseName(fs::path(path).filename().string());
  current.picture = decode(readBytes(*file), name, error);
  if (!current.picture) log().warn("picture resource \"" + path + "\" (" + file->string() + ") does not decode: " + error);
  files[file->string()] = current;
  return current.picture;
}

void FieldCodec<PictureRef>::read(const nlohmann::json& v, PictureRef& out, LoadContext& context) {
  std::string path = argumentFrom<std::string>(v);
  if (path.empty()) {
    out = nullptr;
    return;
  }
  // Looked up first so that a missing file and a broken one give different messages; loadPicture
  // returns null for both.
  if (!context.resources().find(path, {".png", ".svg"})) throw MemberError("no picture \"" + path + "\"");
  out = loadPicture(context.resources(), path);
  if (!out) throw MemberError("picture \"" + path + "\" does not decode");
}

}  // namespace engine
