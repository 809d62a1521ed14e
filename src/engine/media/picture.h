// Pictures: named pictures from the resources ("Sprites/bubble", PNG or SVG) or from downloaded bytes. A
// picture keeps no pixels: it knows its size and where its encoded bytes are, and is decoded when it is
// drawn, at the size it is drawn, so that the texture made from it is the only copy of its pixels.
//
// A resource is looked at (its first bytes, for its size) when it is loaded, never decoded; one whose body
// is broken is found out when it is first drawn: one log line, and it draws nothing. Downloaded bytes are
// decoded at once, so that bytes that do not decode come back as null (one log line) and whoever shows them
// keeps the previous look.
#pragma once

#include "engine/scene/members.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

// Decoded pixels: width * height pixels, four bytes each (red, green, blue, alpha), top row first. Empty
// when decoding failed.
struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  bool empty() const { return rgba.empty(); }
};

class Picture {
 public:
  // Where the encoded picture is: a file, or the bytes themselves.
  struct Source {
    std::filesystem::path file;
    std::string bytes;  // used when there is no file
  };

  // A drawing is an SVG: drawn at any size, sharp. A bitmap (PNG, JPEG) is never made larger than it is.
  Picture(std::string name, int width, int height, bool drawing, Source source);

  // The resource's or the downloaded file's base name ("cat" for "Sprites/categoryImages/cat" or "cat.png").
  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool isDrawing() const { return drawing_; }
  // Unique for the process's lifetime, so that drawing can keep one texture per picture and size.
  std::uint64_t id() const { return id_; }

  // Decodes the picture now, at width x height: a drawing is drawn at that size; a bitmap is shrunk to it,
  // or comes at its own size when that is smaller. Empty when it does not decode (said once in the log).
  // Safe to call from any thread.
  Pixels pixelsAt(int width, int height) const;
  // At its own size.
  Pixels pixels() const { return pixelsAt(width_, height_); }

 private:
  std::uint64_t id_;
  std::string name_;
  int width_;
  int height_;
  bool drawing_;
  Source source_;
  mutable std::atomic<bool> failureLogged_{false};
};

using PictureRef = std::shared_ptr<const Picture>;

// A picture made from the bytes of a downloaded file (PNG, JPEG or SVG), named after the file's base name.
// Null, with one log line, when the bytes do not decode.
PictureRef pictureFromBytes(std::string_view bytes, const std::string& fileName);

// A picture resource by path without extension. Null when there is none; null with one log line when the
// file is not a picture. Loaded pictures are kept, so asking again costs a lookup (a changed file is read
// again).
PictureRef loadPicture(const Resources& resources, const std::string& path);

// Layouts name pictures by resource path ("Sprites/bubble"); "" is no picture.
template <>
struct FieldCodec<PictureRef> {
  static void read(const LayoutValue& v, PictureRef& out, LoadContext& context);
};

}  // namespace engine
