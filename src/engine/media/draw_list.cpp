/*
 * Repaints only what changed between two frames. changedAreas() compares the list of draw calls on
 * show with the next one and returns rectangles that do not overlap; paint() then clears one such
 * rectangle and replays the calls that reach into it, clipped to it. Both rely on
 * DrawCall::bounds(), which must cover every pixel a call can touch: too small a bound would leave
 * stale pixels behind.
 */
#include "engine/media/draw_list.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Rounding, smoothing and SDL's turning of copies reach a little beyond the exact outline.
constexpr float kMargin = 3;

// Rounds outwards after adding the margin: 10.5 to 20.2 becomes left 7 and right 24, so a width of
// 17.
SDL_Rect enclosing(float minX, float minY, float maxX, float maxY) {
  int left = static_cast<int>(std::floor(minX - kMargin)), top = static_cast<int>(std::floor(minY - kMargin));
  return {left, top, static_cast<int>(std::ceil(maxX + kMargin)) - left,
          static_cast<int>(std::ceil(maxY + kMargin)) - top};
}

bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

bool sameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && a.tex_coord.x == b.tex_coord.x &&
         a.tex_coord.y == b.tex_coord.y && a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
         a.color.a == b.color.a;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Adds an area, joining it with every area it overlaps, so that no pixel is painted twice.
void add(std::vector<SDL_Rect>& areas, SDL_Rect area) {
  if (empty(area)) return;
  for (auto it = areas.begin(); it != areas.end();) {
    if (SDL_HasIntersection(&*it, &area)) {
      SDL_UnionRect(&*it, &area, &area);
      areas.erase(it);
      // The joined area is larger and may now overlap one already passed, so the search starts
      // over. With 0-10 and 20-30 in the list, adding 5-25 grows to 0-25 and then to 0-30.
      it = areas.begin();
    } else {
      ++it;
    }
  }
  areas.push_back(area);
}

bool containedIn(const std::vector<SDL_Rect>& areas, const SDL_Rect& r) {
  return std::any_of(areas.begin(), areas.end(), [&](const SDL_Rect& a) {
    return r.x >= a.x && r.y >= a.y && r.x + r.w <= a.x + a.w && r.y + r.h <= a.y + a.h;
  });
}

bool touches(const std::vector<SDL_Rect>& areas, const SDL_Rect& r) {
  return std::any_of(areas.begin(), areas.end(), [&](const SDL_Rect& a) { return SDL_HasIntersection(&a, &r); });
}

// Sets the texture's state before each textured draw, since a texture keeps the modes of its last
// use. The clip and the blend mode for fills are left to paint().
void issue(SDL_Renderer* target, const DrawCall& call) {
  if (call.shape == DrawCall::Shape::Fill) {
    SDL_SetRenderDrawColor(target, call.color.r, call.color.g, call.color.b, call.color.a);
    SDL_RenderFillRectF(target, &call.destination);
    return;
  }
  if (call.shape == DrawCall::Shape::Fan) {
    if (call.texture) {
      SDL_SetTextureBlendMode(call.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(call.texture, call.scaleMode);
    }
    SDL_RenderGeometry(target, call.texture, call.vertices.data(), static_cast<int>(call.vertices.size()),
                       call.indices.data(), static_cast<int>(call.indices.size()));
    return;
  }
  SDL_SetTextureBlendMode(call.texture, call.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(call.texture, call.color.r, call.color.g, call.color.b);
  SDL_SetTextureAlphaMod(call.texture, call.color.a);
  SDL_SetTextureScaleMode(call.texture, call.scaleMode);
  SDL_RenderCopyExF(target, call.texture, &call.source, &call.destination, call.degrees, nullptr, call.flip);
}

}  // namespace

SDL_Rect DrawCall::bounds() const {
  SDL_Rect outline{};
  if (shape == Shape::Fan) {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const SDL_Vertex& v : vertices) {
      minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
      minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
    }
    outline = enclosing(minX, minY, maxX, maxY);
  } else {
    // The box around a rectangle turned about its centre, which is also where issue() turns it. A
    // 100 by 20 copy at 90 degrees has c = 0 and s = 1, so half extents of 10 and 50.
    float radians = static_cast<float>(degrees * M_PI / 180);
    float c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
    float halfWidth = (destination.w * c + destination.h * s) / 2,
          halfHeight = (destination.w * s + destination.h * c) / 2;
    float x = destination.x + destination.w / 2, y = destination.y + destination.h / 2;
    outline = enclosing(x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight);
  }
  // A call clipped away entirely gets an empty rectangle, which add() and touches() both ignore.
  if (clip && !SDL_IntersectRect(&outline, &*clip, &outline)) return {0, 0, 0, 0};
  return outline;
}

bool DrawCall::paintsTheSameWhenCut() const {
  if (shape != Shape::Copy || degrees != 0 || flip != SDL_FLIP_NONE) return true;  // drawn whole, then cut
  // An unscaled copy takes each pixel from one source pixel, wherever it is cut. The fraction is
  // dropped first, so a width of 64.5 matches a source 64 wide.
  return static_cast<int>(destination.w) == source.w && static_cast<int>(destination.h) == source.h;
}

// Textures are compared by textureId, not by pointer. The clips are looked into only when both
// calls have one.
bool DrawCall::operator==(const DrawCall& o) const {
  auto sameColor = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  bool sameClip = clip.has_value() == o.clip.has_value() && (!clip || sameRect(*clip, *o.clip));
  return shape == o.shape && textureId == o.textureId && sameColor(color, o.color) && sameRect(source, o.source) &&
         destination.x == o.destination.x && destination.y == o.destination.y && destination.w == o.destination.w &&
         destination.h == o.destination.h && degrees == o.degrees && flip == o.flip && scaleMode == o.scaleMode &&
         opaque == o.opaque && indices == o.indices && sameClip &&
         std::equal(vertices.begin(), vertices.end(), o.vertices.begin(), o.vertices.end(), sameVertex);
}

std::vector<SDL_Rect> changedAreas(const DrawList& shown, const DrawList& next, int width, int height) {
  // What the frames share at their start and their end is painted alike. In between, calls at the same
  // place that differ change the pixels below both; when calls came or went, all of the middle may differ.
  std::size_t same = 0, n0 = shown.size(), n1 = next.size();
  while (same < n0 && same < n1 && shown[same] == next[same]) ++same;
  // Counts only calls not already matched from the start, so none is used twice. For A B C
  // followed by A C, one call matches at each end and only B's area is repainted.
  std::size_t sameAtEnd = 0;
  while (sameAtEnd < n0 - same && sameAtEnd < n1 - same && shown[n0 - 1 - sameAtEnd] == next[n1 - 1 - sameAtEnd])
    ++sameAtEnd;
  std::vector<SDL_Rect> areas;
  if (n0 == n1) {
    // Both bounds are needed: a call that moved must be drawn at its new place, and what it
    // covered must be restored at the old one.
    for (std::size_t i = same; i < n1 - sameAtEnd; ++i)
      if (!(shown[i] == next[i])) add(areas, shown[i].bounds()), add(areas, next[i].bounds());
  } else {
    for (std::size_t i = same; i < n0 - sameAtEnd; ++i) add(areas, shown[i].bounds());
    for (std::size_t i = same; i < n1 - sameAtEnd; ++i) add(areas, next[i].bounds());
  }
  // A call that would be sampled differently when cut is painted whole wherever it is painted at all.
  for (bool grown = true; grown && !areas.empty();) {
    // Adding one call's bounds can make the areas touch another such call, so the pass repeats
    // until nothing grows. It ends because areas only grow, and a call once contained stays
    // contained.
    grown = false;
    for (const DrawCall& call : next) {
      SDL_Rect bounds = call.bounds();
      if (!call.paintsTheSameWhenCut() && !empty(bounds) && touches(areas, bounds) && !containedIn(areas, bounds)) {
        add(areas, bounds);
        grown = true;
      }
    }
  }
  // Trimming to the output comes last and drops areas that lie wholly outside it.
  SDL_Rect output{0, 0, width, height};
  std::vector<SDL_Rect> onOutput;
  for (SDL_Rect& area : areas)
    if (SDL_IntersectRect(&area, &output, &area)) onOutput.push_back(area);
  return onOutput;
}

// Clears the area to opaque black without blending, then draws the calls in list order. Without
// the clearing, translucent calls would be blended over their own earlier result.
void paint(SDL_Renderer* target, const DrawList& calls, const SDL_Rect& area) {
  SDL_RenderSetClipRect(target, &area);
  SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
  SDL_RenderFillRect(target, &area);
  SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
  for (const DrawCall& call : calls) {
    // The clip is the part of the area inside the call's own clip; a call with nothing in the area
    // is skipped.
    SDL_Rect bounds = call.bounds(), clip = area;
    if (!SDL_HasIntersection(&bounds, &area) || (call.clip && !SDL_IntersectRect(&*call.clip, &area, &clip))) continue;
    SDL_RenderSetClipRect(target, &clip);
    issue(target, call);
  }
  // Lifts the clip, so that later drawing on this renderer is not confined to the last call's
  // part.
  SDL_RenderSetClipRect(target, nullptr);
}

}  // namespace engine
