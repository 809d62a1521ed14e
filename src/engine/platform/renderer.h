// Draws the scene tree onto an SDL renderer: the game's canvas (y up, origin at the centre) letterboxed
// into the output, black bars around it that nothing is drawn into, objects active in the tree in sibling order (later
// ones on top), with the rotation and scale of the object tree. Only presenters include this header.
//
// A frame is first listed as draw calls (draw_list.h) and then painted where it differs from the frame the
// output shows: all of it on an output that forgets its pixels, only the changed areas on one that keeps
// them; a frame like the one shown costs no painting. Pictures are decoded on worker threads
// (picture_decoder.h); a frame that lacks a picture it has never had at any size is not painted, so the
// output keeps the last whole frame, unless the caller asks for the whole frame, which then waits.
#pragma once

#include "engine/core/math.h"
#include "engine/media/picture_decoder.h"
#include "engine/media/text_layout.h"
#include "engine/scene/object.h"
#include "engine/scene/runtime.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

struct SDL_Renderer;
struct SDL_Rect;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

struct DrawCall;
class Image;
class Font;
class Label;
class Picture;

// Canvas units to output pixels and back: the canvas as large as it fits, centred, bars around it.
struct Viewport {
  float scale = 1;          // pixels per canvas unit
  float left = 0, top = 0;  // where the canvas's top left corner lands, in pixels
  Vec2 canvasSize;

  static Viewport fit(int width, int height, Vec2 canvasSize);
  Transform2D canvasToPixels() const;
  Vec2 pixelsToCanvas(Vec2 pixels) const;
};

class Renderer {
 public:
  // The game's canvas and fonts. `keepsPixels`: the output still holds the last frame painted when the
  // next is drawn (a software surface does; a window's swapped buffers do not). `pixelFormat`: the output's
  // own format, which textures take so that copies need no conversion. Throws PlatformError when the
  // game's font does not open.
  Renderer(SDL_Renderer* target, const GameFacts& game, bool keepsPixels, std::uint32_t pixelFormat);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  enum class Wait { ForNothing, ForEveryPicture };
  // Draws the scene where it changed; presenting it is the caller's business. Returns whether anything was
  // painted. Waiting for every picture paints the frame whole at once, with each picture at its own size.
  bool draw(Object& scene, Wait wait);
  // Starts decoding the pictures that drawing the scene now would need.
  void prepare(Object& scene);
  // The output lost its pixels (the window was uncovered): the next draw paints it all.
  void repaintAll();
  const Viewport& viewport() const { return viewport_; }
  // How the label's text was set in lines in the last frame, for tests; null when it was not drawn.
  const TextLayout* laidOut(const Label& label) const;
  // How many times a text has been set in lines (to draw it, or to size its group), for tests.
  long long textsSet() const { return textsSet_; }

 private:
  struct PictureTexture;
  struct TextPart;
  struct TextTexture;
  struct TextFit;

  void list(Object& scene, bool exactPictures);
  void listObject(Object& o, const SDL_Rect* clip);
  void listImage(const Object& o, const Image& image, Color tint, const SDL_Rect* clip);
  void listLabel(const Object& o, const Label& label, Color tint, const SDL_Rect* clip);
  // The picture's texture for drawing it this many pixels wide and high, once decoded; while its size keeps
  // changing, one a step near it; meanwhile the one of the nearest size, unless the frame must be exact.
  // Null, with the frame marked as lacking it, when there is none yet; null for a picture that does not
  // decode.
  const PictureTexture* textureFor(const std::shared_ptr<const Picture>& picture, Vec2 drawnPixels);
  PictureTexture& entry(const std::shared_ptr<const Picture>& picture, int width, int height);
  PictureTexture* nearestTexture(std::uint64_t picture, int width, int height);
  bool standIn(PictureTexture& exact, const PictureTexture& nearest);
  TextRules rulesFor(const Object& o, const Label& label) const;
  int ringPixels(const Label& label) const;
  void sizeGroups(Object& scene);
  void sizeGroupsIn(Object& o);
  const TextTexture* textFor(const Object& o, const Label& label);
  void drawText(TextTexture& entry, const Label& label, const TextRules& rules, int ring);
  TextPart textureOf(SDL_Surface& surface);
  void takeDecodedPictures();
  void forgetUnused(bool newScene);

  SDL_Renderer* target_;
  Vec2 canvasSize_;
  std::unique_ptr<Font> font_;
  bool keepsPixels_;
  std::uint32_t pixelFormat_;
  // SDL's software renderer turns pictures smoothly at a third of the speed; it draws them sharp instead.
  bool smoothTurns_ = true;
  Viewport viewport_;
  int width_ = 0, height_ = 0;
  long long frame_ = 0;
  std::uint64_t nextTextureId_ = 1;                                         // 0 is no texture: a plain colour
  std::map<std::tuple<std::uint64_t, int, int>, PictureTexture> pictures_;  // picture, width, height
  std::map<std::string, TextTexture> texts_;                                // by everything its pixels depend on
  std::map<std::string, TextFit> fits_;                                     // by the text and the rules it fits by
  std::map<const Label*, const TextTexture*> shownTexts_;                   // what each label drawn in this frame shows
  long long textsSet_ = 0;
  std::map<std::string, int> groupPixels_;  // this frame's size of each size group
  PictureDecoder decoder_;
  // The frame being listed: its calls, the pictures it lacks, whether it must have each at its own size.
  std::vector<DrawCall> calls_;
  std::vector<PictureDecoder::Job> lacking_;
  bool exactPictures_ = false;
  bool incomplete_ = false;
  std::vector<DrawCall> shown_;  // what the output shows
  std::uint64_t shownScene_ = 0;
};

}  // namespace engine
