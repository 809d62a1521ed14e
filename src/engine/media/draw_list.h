// A frame as the list of draw calls that paint it, in order. Comparing it with the list the output shows
// tells where the two differ, so that an output that keeps its pixels between frames (a software one) is
// painted again only there, and one whose frame did not change is not painted at all. Only the renderer
// includes this header.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

struct DrawCall {
  // A copy of part of a texture, a fan of triangles (textured or a plain colour), a rectangle of a plain colour.
  enum class Shape { Copy, Fan, Fill };
  Shape shape = Shape::Copy;
  SDL_Texture* texture = nullptr;  // none for a plain colour
  std::uint64_t textureId = 0;     // what is compared: an SDL texture's address may come back for another one
  SDL_Color color{};
  // A copy of part of the texture into a turned and flipped rectangle; the rectangle a fill fills.
  SDL_Rect source{};
  SDL_FRect destination{};
  double degrees = 0;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  SDL_ScaleMode scaleMode = SDL_ScaleModeLinear;
  bool opaque = false;  // the texture lets nothing through: it is copied without blending
  // A fan of triangles.
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  std::optional<SDL_Rect> clip;  // what a scroll view lets through

  // Every output pixel the call may change.
  SDL_Rect bounds() const;
  // Whether the call changes each pixel the same way however little of it is painted: SDL's software
  // renderer starts a stretched copy from wherever its clip cuts it, and so samples it a little differently.
  bool paintsTheSameWhenCut() const;
  bool operator==(const DrawCall& other) const;
};

using DrawList = std::vector<DrawCall>;

// The areas of an output of this size in which `next` may paint other pixels than `shown` did, as few
// rectangles that do not overlap (none when the frames are the same).
std::vector<SDL_Rect> changedAreas(const DrawList& shown, const DrawList& next, int width, int height);

// Paints the calls, over black, inside the area only.
void paint(SDL_Renderer* target, const DrawList& calls, const SDL_Rect& area);

}  // namespace engine
