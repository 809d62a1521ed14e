#include "engine/media/picture.h"

#include "engine/core/log.h"
#include "engine/scene/fields.h"
#include "engine/scene/layout.h"
#include "engine/scene/resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

namespace engine {
namespace fs = std::filesystem;

namespace {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): ids unique over the run, on any thread
std::atomic<std::uint64_t> nextPictureId{1};

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// SDL_image looks for an SVG's root element in its first 4 KB.
constexpr std::size_t kSvgHead = 4096;

// The attributes of an SVG's root element, or nothing when there is no whole one.
std::optional<std::string_view> svgRootTag(std::string_view bytes) {
  std::size_t root = bytes.substr(0, kSvgHead).find("<svg");
  if (root == std::string_view::npos) return std::nullopt;
  std::size_t end = bytes.find('>', root);
  if (end == std::string_view::npos) return std::nullopt;
  return bytes.substr(root, end - root);
}

// SDL_image leaks what it parsed of an SVG that gives itself no size, and such a picture would be empty
// anyway: it is refused before it gets there.
bool svgWithoutSize(std::string_view bytes) {
  if (bytes.substr(0, kSvgHead).find("<svg") == std::string_view::npos) return false;
  auto tag = svgRootTag(bytes);
  if (!tag) return true;
  bool sized = tag->find("width=") != std::string_view::npos && tag->find("height=") != std::string_view::npos;
  return !sized && tag->find("viewBox=") == std::string_view::npos;
}

// An attribute's value in a tag (the text between its quotes); nothing when the tag has no such attribute.
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    std::size_t equals = at + name.size();
    bool wordStart = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    if (!wordStart || equals + 1 >= tag.size() || tag[equals] != '=') continue;
    char quote = tag[equals + 1];
    std::size_t close = tag.find(quote, equals + 2);
    if ((quote != '"' && quote != '\'') || close == std::string_view::npos) return std::nullopt;
    return std::string(tag.substr(equals + 2, close - equals - 2));
  }
  return std::nullopt;
}

// Plain numbers ("300", "300px", "140 50 320 320"); nothing for any other unit.
std::optional<std::vector<float>> numbers(const std::string& text) {
  std::vector<float> found;
  const char* at = text.c_str();
  while (*at) {
    if (std::isspace(static_cast<unsigned char>(*at)) || *at == ',') {
      ++at;
      continue;
    }
    char* end = nullptr;
    float value = std::strtof(at, &end);
    if (end == at) return std::nullopt;
    if (std::strncmp(end, "px", 2) == 0) end += 2;
    found.push_back(value);
    at = end;
  }
  return found;
}

struct Size {
  int width = 0, height = 0;
};

// An SVG's own size as SDL_image gives it (width and height, else the view box's, rounded up), read from
// its root element; nothing when it uses units that only a full parse understands.
std::optional<Size> svgSize(std::string_view tag) {
  auto dimension = [&](const char* name, std::size_t viewBoxIndex) -> std::optional<float> {
    if (auto value = attribute(tag, name)) {
      auto parsed = numbers(*value);
      if (!parsed || parsed->size() != 1) return std::nullopt;
      return parsed->front();
    }
    auto viewBox = attribute(tag, "viewBox");
    auto parsed = viewBox ? numbers(*viewBox) : std::nullopt;
    if (!parsed || parsed->size() != 4) return std::nullopt;
    return (*parsed)[viewBoxIndex];
  };
  auto width = dimension("width", 2), height = dimension("height", 3);
  if (!width || !height) return std::nullopt;
  return Size{static_cast<int>(std::ceil(*width)), static_cast<int>(std::ceil(*height))};
}

std::optional<Size> pngSize(std::string_view bytes) {
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  auto bigEndian = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return Size{static_cast<int>(bigEndian(16)), static_cast<int>(bigEndian(20))};
}

Pixels rgbaPixels(SDL_Surface& decoded) {
  Surface rgba(SDL_ConvertSurfaceFormat(&decoded, SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
  if (!rgba) return {};
  Pixels pixels{rgba->w, rgba->h, std::vector<std::uint8_t>(static_cast<std::size_t>(rgba->w) * rgba->h * 4)};
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(pixels.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  return pixels;
}

// The pixels shrunk to width x height: each pixel the mean of the pixels it covers, weighted by their
// alpha so that transparent neighbours do not darken the edges.
Pixels shrunk(const Pixels& source, int width, int height) {
  if (source.width == width && source.height == height) return source;
  Pixels out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    int y0 = y * source.height / height, y1 = std::max(y0 + 1, (y + 1) * source.height / height);
    for (int x = 0; x < width; ++x) {
      int x0 = x * source.width / width, x1 = std::max(x0 + 1, (x + 1) * source.width / width);
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const std::uint8_t* p = &source.rgba[(static_cast<std::size_t>(sy) * source.width + sx) * 4];
          for (int c = 0; c < 3; ++c) sum[c] += static_cast<std::uint64_t>(p[c]) * p[3];
          sum[3] += p[3];
        }
      std::uint8_t* q = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(sum[3] ? sum[c] / sum[3] : 0);
      q[3] = static_cast<std::uint8_t>(sum[3] / static_cast<std::uint64_t>((x1 - x0) * (y1 - y0)));
    }
  }
  return out;
}

// SDL_image tells PNG, JPEG and SVG apart by their first bytes, and looks for an SVG after the bitmaps.
bool isDrawing(std::string_view bytes) {
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  bool drawing = stream && IMG_isSVG(stream) && !IMG_isPNG(stream) && !IMG_isJPG(stream);
  if (stream) SDL_RWclose(stream);
  return drawing;
}

// The whole picture at its own size; or, given a width and a height, a drawing drawn to fit them.
Surface decode(std::string_view bytes, std::string& error, int width = 0, int height = 0) {
  Surface none(nullptr, &SDL_FreeSurface);
  if (svgWithoutSize(bytes)) {
    error = "the SVG has no width and height";
    return none;
  }
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!stream) {
    error = SDL_GetError();
    return none;
  }
  Surface decoded(width > 0 ? IMG_LoadSizedSVG_RW(stream, width, height) : IMG_Load_RW(stream, 0), &SDL_FreeSurface);
  SDL_RWclose(stream);
  if (!decoded) {
    error = IMG_GetError();
    return none;
  }
  if (decoded->w <= 0 || decoded->h <= 0) {
    error = "the picture is empty";
    return none;
  }
  return decoded;
}

std::string readBytes(const fs::path& file, std::size_t most = std::string::npos) {
  std::ifstream in(file, std::ios::binary);
  if (most == std::string::npos) {
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::string bytes(most, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(most));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

struct CachedFile {
  fs::file_time_type written;
  std::uintmax_t size = 0;
  PictureRef picture;  // null for a file that is not a picture: it is logged once, not on every load
};

// Pictures stay while anything shows them; beyond this many files, those nobody holds are let go.
constexpr std::size_t kKeptPictureFiles = 256;

std::map<std::string, CachedFile>& pictureFiles() {
  static std::map<std::string, CachedFile> files;
  return files;
}

void forgetUnusedPictures() {
  auto& files = pictureFiles();
  if (files.size() < kKeptPictureFiles) return;
  std::erase_if(files, [](const auto& entry) { return entry.second.picture.use_count() <= 1; });
}

// A resource file as a picture, from its first bytes; null with the reason when it is not one. An SVG whose
// size is given in units other than pixels is decoded once to learn it.
PictureRef lookAt(const fs::path& file, const std::string& name, std::string& error) {
  std::string head = readBytes(file, kSvgHead);
  if (auto png = pngSize(head)) {
    if (png->width <= 0 || png->height <= 0) {
      error = "the picture is empty";
      return nullptr;
    }
    return std::make_shared<Picture>(name, png->width, png->height, false, Picture::Source{file, {}});
  }
  if (svgWithoutSize(head)) {
    error = "the SVG has no width and height";
    return nullptr;
  }
  auto tag = svgRootTag(head);
  if (!tag) {
    error = "neither a PNG nor an SVG";
    return nullptr;
  }
  std::optional<Size> size = svgSize(*tag);
  if (!size) {
    Surface whole = decode(readBytes(file), error);
    if (!whole) return nullptr;
    size = Size{whole->w, whole->h};
  }
  if (size->width <= 0 || size->height <= 0) {
    error = "the picture is empty";
    return nullptr;
  }
  return std::make_shared<Picture>(name, size->width, size->height, true, Picture::Source{file, {}});
}

}  // namespace

Picture::Picture(std::string name, int width, int height, bool drawing, Source source)
    : id_(nextPictureId++),
      name_(std::move(name)),
      width_(width),
      height_(height),
      drawing_(drawing),
      source_(std::move(source)) {}

Pixels Picture::pixelsAt(int width, int height) const {
  width = std::max(width, 1), height = std::max(height, 1);
  std::string error;
  Pixels pixels;
  {
    std::string fileBytes = source_.file.empty() ? std::string() : readBytes(source_.file);
    std::string_view bytes = source_.file.empty() ? std::string_view(source_.bytes) : std::string_view(fileBytes);
    if (drawing_) {
      // Drawn large enough to cover both sides, then cut down to the size asked for when the proportions
      // differ.
      float scale = std::max(static_cast<float>(width) / static_cast<float>(width_),
                             static_cast<float>(height) / static_cast<float>(height_));
      Surface drawn = decode(bytes, error, static_cast<int>(std::ceil(static_cast<float>(width_) * scale)),
                             static_cast<int>(std::ceil(static_cast<float>(height_) * scale)));
      if (drawn) pixels = shrunk(rgbaPixels(*drawn), std::min(width, drawn->w), std::min(height, drawn->h));
    } else if (Surface whole = decode(bytes, error)) {
      pixels = rgbaPixels(*whole);
      if (!pixels.empty()) pixels = shrunk(pixels, std::min(width, pixels.width), std::min(height, pixels.height));
    }
  }
  if (pixels.empty() && !failureLogged_.exchange(true))
    log().warn("picture \"" + name_ + "\"" + (source_.file.empty() ? "" : " (" + source_.file.string() + ")") +
               " does not decode: " + (error.empty() ? SDL_GetError() : error));
  return pixels;
}

PictureRef pictureFromBytes(std::string_view bytes, const std::string& fileName) {
  std::string error;
  Surface decoded = decode(bytes, error);
  if (!decoded) {
    log().warn("picture \"" + fileName + "\" does not decode: " + error);
    return nullptr;
  }
  return std::make_shared<Picture>(baseName(fileName), decoded->w, decoded->h, isDrawing(bytes),
                                   Picture::Source{{}, std::string(bytes)});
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

  forgetUnusedPictures();
  std::string error;
  current.picture = lookAt(*file, baseName(fs::path(path).filename().string()), error);
  if (!current.picture)
    log().warn("picture resource \"" + path + "\" (" + file->string() + ") does not decode: " + error);
  files[file->string()] = current;
  return current.picture;
}

void FieldCodec<PictureRef>::read(const LayoutValue& v, PictureRef& out, LoadContext& context) {
  std::string path = argumentFrom<std::string>(v);
  if (path.empty()) {
    out = nullptr;
    return;
  }
  if (!context.resources().find(path, {".png", ".svg"})) throw MemberError("no picture \"" + path + "\"");
  out = loadPicture(context.resources(), path);
  if (!out) throw MemberError("picture \"" + path + "\" does not decode");
}

}  // namespace engine
