#include "engine/renderer.h"

#include "engine/button.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/picture.h"
#include "engine/platform.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

constexpr float kCanvasWidth = 1200, kCanvasHeight = 1920;
// A picture's copy at one size stays this long after it was last drawn, for objects that blink.
constexpr long long kFramesKeptUnused = 120;
// Bigger sizes are never needed on a phone, and would make huge textures out of a layout's typo.
constexpr int kLargestFontPixels = 512;

Uint8 channel(float value) { return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)); }

SDL_Color sdlColor(Color c, Color tint) {
  return {channel(c.r * tint.r), channel(c.g * tint.g), channel(c.b * tint.b), channel(c.a * tint.a)};
}

// A rectangle of a picture to draw: corners in the object's local units, and which part of the picture
// (texture coordinates, v downwards) lands on them.
struct Area {
  Vec2 lo, hi;
  Vec2 uvLo{0, 0}, uvHi{1, 1};
  Vec2 uvAt(Vec2 p) const {
    return {uvLo.x + (p.x - lo.x) / (hi.x - lo.x) * (uvHi.x - uvLo.x),
            uvLo.y + (hi.y - p.y) / (hi.y - lo.y) * (uvHi.y - uvLo.y)};
  }
};

// What an area is drawn with: a texture tinted by a colour.
struct Paint {
  SDL_Texture* texture;
  SDL_Color color;
};

// Draws a polygon given as a fan around its first point (a convex polygon, or a ring's slice around its
// centre), mapped into the area's picture.
void drawFan(SDL_Renderer* target, const Transform2D& toPixels, const std::vector<Vec2>& fan, const Area& area,
             const Paint& paint) {
  if (fan.size() < 3) return;
  SDL_Color color = paint.color;
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(fan.size());
  for (Vec2 p : fan) {
    Vec2 pixel = toPixels.apply(p);
    Vec2 uv = area.uvAt(p);
    vertices.push_back({{pixel.x, pixel.y}, color, {uv.x, uv.y}});
  }
  std::vector<int> indices;
  for (int i = 1; i + 1 < static_cast<int>(fan.size()); ++i) indices.insert(indices.end(), {0, i, i + 1});
  SDL_RenderGeometry(target, paint.texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

SDL_Texture* makeTexture(SDL_Renderer* target, const Pixels& pixels) {
  SDL_Texture* texture =
      SDL_CreateTexture(target, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, pixels.width, pixels.height);
  SDL_UpdateTexture(texture, nullptr, pixels.rgba.data(), pixels.width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

// The size of the texture for drawing a picture this many pixels wide and high. A picture drawn smaller
// than it is gets a copy of exactly that size: shrinking and turning it on every frame costs far more (in
// the software renderer above all) and looks grainier. A drawing shown larger than its own size is drawn
// anew at a larger size, so that it stays sharp; that size goes up in steps of a quarter, so a growing
// drawing is drawn anew only now and then, and its texture is shrunk by at most that quarter when shown.
std::pair<int, int> textureSize(const Picture& picture, Vec2 drawnPixels) {
  float width = static_cast<float>(picture.width()), height = static_cast<float>(picture.height());
  float enlargement = std::max(drawnPixels.x / width, drawnPixels.y / height);
  if (picture.isDrawing() && enlargement > 1) {
    constexpr float kStep = 1.25f, kLargest = 4096;
    float factor = std::pow(kStep, std::ceil(std::log(enlargement) / std::log(kStep) - 1e-4f));
    factor = std::min({factor, kLargest / width, kLargest / height});
    return {std::max(1, static_cast<int>(std::lround(width * factor))),
            std::max(1, static_cast<int>(std::lround(height * factor)))};
  }
  return {std::clamp(static_cast<int>(std::lround(drawnPixels.x)), 1, picture.width()),
          std::clamp(static_cast<int>(std::lround(drawnPixels.y)), 1, picture.height())};
}

std::vector<Vec2> corners(Vec2 lo, Vec2 hi) { return {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}}; }

// Draws the area's part of the picture. An object that is only turned and scaled (nearly always) is a
// rotated copy, which SDL draws exactly and fast; a skewed one (a turned parent of a stretched child) goes
// as two triangles.
void drawArea(SDL_Renderer* target, const Transform2D& toPixels, const Area& area, const Paint& paint,
              bool smoothTurns) {
  SDL_Texture* texture = paint.texture;
  SDL_Color color = paint.color;
  Vec2 across{toPixels.a, toPixels.b}, up{toPixels.c, toPixels.d};
  float acrossLength = std::hypot(across.x, across.y), upLength = std::hypot(up.x, up.y);
  bool skewed = std::fabs(across.x * up.x + across.y * up.y) > 1e-3f * acrossLength * upLength;
  if (skewed || acrossLength <= 0 || upLength <= 0) {
    drawFan(target, toPixels, corners(area.lo, area.hi), area, paint);
    return;
  }
  int textureWidth = 0, textureHeight = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
  SDL_Rect source{static_cast<int>(std::lround(area.uvLo.x * textureWidth)),
                  static_cast<int>(std::lround(area.uvLo.y * textureHeight)),
                  static_cast<int>(std::lround((area.uvHi.x - area.uvLo.x) * textureWidth)),
                  static_cast<int>(std::lround((area.uvHi.y - area.uvLo.y) * textureHeight))};
  if (source.w <= 0 || source.h <= 0) return;
  Vec2 middle = toPixels.apply((area.lo + area.hi) * 0.5f);
  float width = acrossLength * (area.hi.x - area.lo.x), height = upLength * (area.hi.y - area.lo.y);
  // A copy made for this size is drawn one to one, which SDL does without scaling.
  if (std::fabs(width - source.w) < 1) width = static_cast<float>(source.w);
  if (std::fabs(height - source.h) < 1) height = static_cast<float>(source.h);
  SDL_FRect destination{middle.x - width / 2, middle.y - height / 2, width, height};
  // Pixel rows grow downwards: an unmirrored object maps its up to the screen's up, so the map turns
  // the plane over; one that does not is mirrored.
  bool mirrored = toPixels.a * toPixels.d - toPixels.b * toPixels.c > 0;
  double degrees = std::atan2(across.y, across.x) / kDegreesToRadians;
  SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(texture, color.a);
  bool turned = std::fabs(across.y) > 1e-3f * acrossLength;
  SDL_SetTextureScaleMode(texture, turned && !smoothTurns ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_RenderCopyExF(target, texture, &source, &destination, degrees, nullptr,
                    mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

Vec2 keepAspect(Vec2& lo, Vec2& hi, float pictureAspect) {
  Vec2 size = hi - lo, middle = (lo + hi) * 0.5f;
  if (size.y <= 0 || pictureAspect <= 0) return size;
  if (size.x / size.y > pictureAspect)
    size.x = size.y * pictureAspect;
  else
    size.y = size.x / pictureAspect;
  lo = middle - size * 0.5f;
  hi = middle + size * 0.5f;
  return size;
}

// A horizontal bar cut at the fill amount, from the left (origin 0) or the right.
Area horizontalCut(const Area& whole, float amount, int origin) {
  Area cut = whole;
  float width = (whole.hi.x - whole.lo.x) * amount;
  if (origin == 1) {
    cut.lo.x = whole.hi.x - width;
    cut.uvLo.x = 1 - amount;
  } else {
    cut.hi.x = whole.lo.x + width;
    cut.uvHi.x = amount;
  }
  return cut;
}

// Degrees between two directions, walking one way round: [0, 360).
float turn(float from, float to, bool clockwise) {
  float d = clockwise ? from - to : to - from;
  d = std::fmod(d, 360.0f);
  return d < 0 ? d + 360 : d;
}

// The slice of a 360 degree ring: the rectangle's centre, then its edge from the start direction round to
// the fill amount, passing the corners on the way.
std::vector<Vec2> ringSlice(Vec2 lo, Vec2 hi, float amount, int origin, bool clockwise) {
  Vec2 centre = (lo + hi) * 0.5f;
  Vec2 half = (hi - lo) * 0.5f;
  static constexpr float kStartDegrees[] = {-90, 0, 90, 180};  // bottom, right, top, left
  float start = kStartDegrees[std::clamp(origin, 0, 3)];
  float sweep = amount * 360;
  auto edgeAt = [&](float degrees) {
    float r = degrees * kDegreesToRadians;
    Vec2 dir{std::cos(r), std::sin(r)};
    float t = std::min(std::fabs(dir.x) > 1e-6f ? half.x / std::fabs(dir.x) : 1e30f,
                       std::fabs(dir.y) > 1e-6f ? half.y / std::fabs(dir.y) : 1e30f);
    return centre + dir * t;
  };
  std::vector<std::pair<float, Vec2>> passed;
  for (Vec2 corner : corners(lo, hi)) {
    Vec2 d = corner - centre;
    float along = turn(start, std::atan2(d.y, d.x) / kDegreesToRadians, clockwise);
    if (along < sweep) passed.push_back({along, corner});
  }
  std::sort(passed.begin(), passed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<Vec2> fan = {centre, edgeAt(start)};
  for (auto& [along, corner] : passed) fan.push_back(corner);
  fan.push_back(edgeAt(clockwise ? start - sweep : start + sweep));
  return fan;
}

}  // namespace

Viewport Viewport::fit(int width, int height) {
  Viewport v;
  v.scale = std::min(width / kCanvasWidth, height / kCanvasHeight);
  v.left = (width - kCanvasWidth * v.scale) / 2;
  v.top = (height - kCanvasHeight * v.scale) / 2;
  return v;
}

Transform2D Viewport::canvasToPixels() const {
  return {scale, 0, 0, -scale, left + kCanvasWidth / 2 * scale, top + kCanvasHeight / 2 * scale};
}

Vec2 Viewport::pixelsToCanvas(Vec2 pixels) const { return canvasToPixels().inverse().apply(pixels); }

struct Renderer::PictureTexture {
  std::weak_ptr<const Picture> picture;
  SDL_Texture* texture = nullptr;
  long long usedInFrame = 0;
};

struct Renderer::TextTexture {
  std::string key;  // everything the pixels depend on; the colour is applied when drawing
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  long long usedInFrame = 0;
};

struct Renderer::Clip {
  SDL_Rect rect;
};

Renderer::Renderer(SDL_Renderer* target, const std::filesystem::path& fontFile) : target_(target) {
  if (TTF_Init() != 0) throw PlatformError(std::string("the font library does not start: ") + TTF_GetError());
  font_ = TTF_OpenFont(fontFile.string().c_str(), 48);
  if (!font_) {
    std::string why = TTF_GetError();
    TTF_Quit();
    throw PlatformError("the game's font " + fontFile.string() + " does not open: " + why);
  }
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(target_, &info);
  smoothTurns_ = !(info.flags & SDL_RENDERER_SOFTWARE);
  // Plain colours are a white pixel, tinted: one way of drawing for everything.
  blank_ = SDL_CreateTexture(target_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
  const Uint32 white = 0xffffffff;
  SDL_UpdateTexture(blank_, nullptr, &white, 4);
  SDL_SetTextureBlendMode(blank_, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() {
  for (auto& [key, entry] : pictures_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  for (auto& [label, entry] : texts_) SDL_DestroyTexture(entry.texture);
  SDL_DestroyTexture(blank_);
  TTF_CloseFont(font_);
  TTF_Quit();
}

void Renderer::draw(Object& scene) {
  ++frame_;
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(target_, &width, &height);
  viewport_ = Viewport::fit(width, height);
  SDL_RenderSetClipRect(target_, nullptr);
  SDL_SetRenderDrawColor(target_, 0, 0, 0, 255);
  SDL_RenderClear(target_);
  drawObject(scene, std::nullopt);
  SDL_RenderSetClipRect(target_, nullptr);
  forgetUnused();
}

void Renderer::drawObject(Object& o, const std::optional<Clip>& clip) {
  if (!o.activeSelf()) return;
  const Button* button = o.get<Button>();
  Color tint = button ? button->tint() : Color{};
  for (auto& c : o.components()) {
    if (auto* image = dynamic_cast<const Image*>(c.get()))
      drawImage(o, *image, tint);
    else if (auto* label = dynamic_cast<const Label*>(c.get()))
      drawLabel(o, *label, tint);
  }
  if (!o.clipsChildren()) {
    for (std::size_t i = 0; i < o.childCount(); ++i) drawObject(*o.child(i), clip);
    return;
  }
  // A scroll view shows its content only inside its outline on screen (a turned view: the box around it).
  Transform2D toPixels = viewport_.canvasToPixels() * o.localToCanvas();
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (Vec2 corner : corners(o.rectMin(), o.rectMax())) {
    Vec2 p = toPixels.apply(corner);
    minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
  }
  Clip inner{{static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
              static_cast<int>(std::ceil(maxX) - std::floor(minX)), static_cast<int>(std::ceil(maxY) - std::floor(minY))}};
  if (clip && !SDL_IntersectRect(&clip->rect, &inner.rect, &inner.rect)) inner.rect = {0, 0, 0, 0};
  SDL_RenderSetClipRect(target_, &inner.rect);
  for (std::size_t i = 0; i < o.childCount(); ++i) drawObject(*o.child(i), inner);
  SDL_RenderSetClipRect(target_, clip ? &clip->rect : nullptr);
}

void Renderer::drawImage(const Object& o, const Image& image, Color tint) {
  if (!o.hasRect()) return;
  SDL_Color color = sdlColor(image.color, tint);
  if (color.a == 0) return;
  Area area{o.rectMin(), o.rectMax()};
  Transform2D toPixels = viewport_.canvasToPixels() * o.localToCanvas();
  Paint paint{blank_, color};
  if (const Picture* picture = image.picture.get()) {
    if (image.preserveAspect)
      keepAspect(area.lo, area.hi, static_cast<float>(picture->width()) / picture->height());
    paint.texture = textureFor(image.picture, {std::hypot(toPixels.a, toPixels.b) * (area.hi.x - area.lo.x),
                                               std::hypot(toPixels.c, toPixels.d) * (area.hi.y - area.lo.y)});
    if (!paint.texture) return;  // it does not decode, and said so
  }
  float amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
  if (image.fillMethod != FillMethod::None && amount <= 0) return;
  if (image.fillMethod == FillMethod::Horizontal) {
    Area cut = horizontalCut(area, amount, image.fillOrigin);
    if (!image.picture) cut.uvLo = {0, 0}, cut.uvHi = {1, 1};  // any part of the white pixel is all of it
    drawArea(target_, toPixels, cut, paint, smoothTurns_);
  } else if (image.fillMethod == FillMethod::Radial360 && amount < 1) {
    drawFan(target_, toPixels, ringSlice(area.lo, area.hi, amount, image.fillOrigin, image.fillClockwise), area,
            paint);
  } else {
    drawArea(target_, toPixels, area, paint, smoothTurns_);
  }
}

void Renderer::drawLabel(const Object& o, const Label& label, Color tint) {
  if (!o.hasRect() || label.text.empty()) return;
  const TextTexture* text = textFor(o, label);
  if (!text) return;
  Vec2 lo = o.rectMin(), hi = o.rectMax();
  Vec2 size{text->width / viewport_.scale, text->height / viewport_.scale};
  float x = label.align == HorizontalAlign::Left    ? lo.x
            : label.align == HorizontalAlign::Right ? hi.x - size.x
                                                    : (lo.x + hi.x - size.x) / 2;
  float y = label.verticalAlign == VerticalAlign::Bottom ? lo.y
            : label.verticalAlign == VerticalAlign::Top  ? hi.y - size.y
                                                         : (lo.y + hi.y - size.y) / 2;
  Area area{{x, y}, {x + size.x, y + size.y}};
  drawArea(target_, viewport_.canvasToPixels() * o.localToCanvas(), area, {text->texture, sdlColor(label.color, tint)},
           smoothTurns_);
}

SDL_Texture* Renderer::textureFor(const std::shared_ptr<const Picture>& picture, Vec2 drawnPixels) {
  auto [width, height] = textureSize(*picture, drawnPixels);
  PictureTexture& entry = pictures_[{picture->id(), width, height}];
  if (!entry.picture.lock()) {
    entry.picture = picture;
    Pixels pixels = picture->pixelsAt(width, height);
    entry.texture = pixels.empty() ? nullptr : makeTexture(target_, pixels);
  }
  entry.usedInFrame = frame_;
  return entry.texture;
}

namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface renderText(TTF_Font* font, const std::string& text, int pixels, int wrapPixels, HorizontalAlign align) {
  TTF_SetFontSize(font, pixels);
  TTF_SetFontWrappedAlign(font, align == HorizontalAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                : align == HorizontalAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_CENTER);
  return Surface(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                 static_cast<Uint32>(std::max(wrapPixels, 0))),
                 &SDL_FreeSurface);
}

}  // namespace

// Text is drawn once per change at the output's pixel size and kept as a texture; the object's own scale
// stretches it, so an animated label is not drawn again every frame.
const Renderer::TextTexture* Renderer::textFor(const Object& o, const Label& label) {
  int largest = std::min(static_cast<int>(std::lround(label.fontSize * viewport_.scale)), kLargestFontPixels);
  int smallest = std::clamp(static_cast<int>(std::lround(label.minFontSize * viewport_.scale)), 1, largest);
  if (largest < 1) return nullptr;
  Vec2 size = o.size() * viewport_.scale;
  int wrapPixels = label.wrap ? std::max(1, static_cast<int>(size.x)) : 0;
  std::string key = label.text + '\n' + std::to_string(largest) + ' ' + std::to_string(wrapPixels) + ' ' +
                    std::to_string(static_cast<int>(label.align));
  if (label.bestFit) key += ' ' + std::to_string(smallest) + ' ' + std::to_string(static_cast<int>(size.y));

  TextTexture& entry = texts_[&label];
  entry.usedInFrame = frame_;
  if (entry.texture && entry.key == key) return &entry;

  auto render = [&](int pixels) { return renderText(font_, label.text, pixels, wrapPixels, label.align); };
  Surface surface = render(largest);
  auto fits = [&](const Surface& s) { return s && s->w <= size.x + 0.5f && s->h <= size.y + 0.5f; };
  if (label.bestFit && !fits(surface)) {
    // The largest size that fits (the smallest when none does), found by halving; only on a change.
    int found = smallest;
    for (int low = smallest, high = largest - 1; low <= high;) {
      int middle = (low + high) / 2;
      if (fits(render(middle)))
        found = middle, low = middle + 1;
      else
        high = middle - 1;
    }
    surface = render(found);
  }
  SDL_DestroyTexture(entry.texture);
  entry = TextTexture{key, nullptr, 0, 0, frame_};
  if (!surface) return nullptr;
  entry.texture = SDL_CreateTextureFromSurface(target_, surface.get());
  SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
  entry.width = surface->w;
  entry.height = surface->h;
  return &entry;
}

void Renderer::forgetUnused() {
  std::erase_if(pictures_, [&](auto& entry) {
    bool unused = entry.second.picture.expired() || frame_ - entry.second.usedInFrame > kFramesKeptUnused;
    if (unused && entry.second.texture) SDL_DestroyTexture(entry.second.texture);
    return unused;
  });
  std::erase_if(texts_, [&](auto& entry) {
    bool unused = entry.second.usedInFrame != frame_;
    if (unused) SDL_DestroyTexture(entry.second.texture);
    return unused;
  });
}

}  // namespace engine
