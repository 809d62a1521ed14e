// Draws the scene tree onto an SDL renderer: the 1200 x 1920 canvas (y up, origin at the centre) letterboxed
// into the output, objects active in the tree in sibling order (later ones on top), with the rotation and
// scale of the object tree. Only presenters include this header.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct _TTF_Font;

namespace engine {

class Image;
class Label;
class Picture;

// Canvas units to output pixels and back: the canvas as large as it fits, centred, bars around it.
struct Viewport {
  float scale = 1;  // pixels per canvas unit
  float left = 0, top = 0;  // where the canvas's top left corner lands, in pixels

  static Viewport fit(int width, int height);
  Transform2D canvasToPixels() const;
  Vec2 pixelsToCanvas(Vec2 pixels) const;
};

class Renderer {
 public:
  // Throws PlatformError when the font does not open.
  Renderer(SDL_Renderer* target, const std::filesystem::path& fontFile);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears the output and draws the scene; presenting it is the caller's business.
  void draw(Object& scene);
  const Viewport& viewport() const { return viewport_; }

 private:
  struct PictureTexture;
  struct TextTexture;
  struct Clip;

  void drawObject(Object& o, const std::optional<Clip>& clip);
  void drawImage(const Object& o, const Image& image, Color tint);
  void drawLabel(const Object& o, const Label& label, Color tint);
  // The picture's texture for drawing it this many pixels wide and high, decoded the first time; null for a
  // picture that does not decode.
  SDL_Texture* textureFor(const std::shared_ptr<const Picture>& picture, Vec2 drawnPixels);
  const TextTexture* textFor(const Object& o, const Label& label);
  void forgetUnused();

  SDL_Renderer* target_;
  _TTF_Font* font_ = nullptr;
  SDL_Texture* blank_ = nullptr;
  // SDL's software renderer turns pictures smoothly at a third of the speed; it draws them sharp instead.
  bool smoothTurns_ = true;
  Viewport viewport_;
  long long frame_ = 0;
  std::map<std::tuple<std::uint64_t, int, int>, PictureTexture> pictures_;  // picture, width, height
  std::map<const Label*, TextTexture> texts_;
};

}  // namespace engine
