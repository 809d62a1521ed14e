// Pictures: decoded pixels with a name, from the resources ("Sprites/bubble", PNG or SVG) or from downloaded
// bytes. A picture that does not decode logs one line naming it and comes back null, so whoever shows it keeps
// the previous look.
#pragma once

#include "engine/members.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

class Picture {
 public:
  // `rgba` holds width * height pixels, four bytes each (red, green, blue, alpha), top row first. A drawing
  // (SVG) also keeps its `svgSource`, so that it can be drawn anew, sharp, at a size larger than its own.
  Picture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, std::string svgSource = {});

  // The resource's or the downloaded file's base name ("cat" for "Sprites/categoryImages/cat" or "cat.png").
  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  bool isDrawing() const { return !svgSource_.empty(); }
  // A drawing's pixels at width x height (RGBA as above); empty for a bitmap or when rasterising fails.
  std::vector<std::uint8_t> drawnAt(int width, int height) const;
  // Unique for the process's lifetime, so that drawing can keep one texture per picture.
  std::uint64_t id() const { return id_; }

 private:
  std::uint64_t id_;
  std::string name_;
  int width_;
  int height_;
  std::vector<std::uint8_t> rgba_;
  std::string svgSource_;
};

using PictureRef = std::shared_ptr<const Picture>;

// A picture made from the bytes of a downloaded file (PNG, JPEG or SVG); the whole picture, named after the
// file's base name. Null, with one log line, when the bytes do not decode.
PictureRef pictureFromBytes(std::string_view bytes, const std::string& fileName);

// A picture resource by path without extension. Null when there is none; null with one log line when the
// file does not decode. Decoded pictures are kept, so asking again costs a lookup.
PictureRef loadPicture(const Resources& resources, const std::string& path);

// Layouts name pictures by resource path ("Sprites/bubble"); "" is no picture.
template <>
struct FieldCodec<PictureRef> {
  static void read(const nlohmann::json& v, PictureRef& out, LoadContext& context);
};

}  // namespace engine
