#include "engine/platform/renderer.h"

#include "engine/core/platform_error.h"
#include "engine/interface/button.h"
#include "engine/io/files_on_demand.h"
#include "engine/media/draw_list.h"
#include "engine/media/font.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "engine/media/picture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine {
namespace {

// A picture's copy at one size, or a text's, stays this long after it was last drawn, for objects that blink
// and lists whose entries show other items.
constexpr long long kFramesKeptUnused = 120;
// Beyond this many bytes of picture textures, those drawn longest ago go, however recently.
constexpr std::size_t kPictureTextureBudget = 48u << 20;
// The same for texts: a label whose text changes every frame (a counter) leaves a trail of them.
constexpr std::size_t kTextTextureBudget = 8u << 20;
// Bigger sizes are never needed on a phone, and would make huge textures out of a layout's typo.
constexpr int kLargestFontPixels = 512;
// A frame that waits for its pictures is listed again once they are decoded; should a picture keep asking
// for yet another size, the frame is painted after this many listings all the same.
constexpr int kMostListings = 4;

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

// What an area is drawn with: a texture (none for a plain colour) tinted by a colour.
struct Paint {
  SDL_Texture* texture;
  std::uint64_t textureId;
  int width, height;  // the texture's
  bool opaque;
  SDL_Color color;
};

std::vector<Vec2> corners(Vec2 lo, Vec2 hi) { return {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}}; }

// A polygon given as a fan around its first point (a convex polygon, or a ring's slice around its centre),
// mapped into the area's picture.
std::optional<DrawCall> fanCall(const Transform2D& toPixels, const std::vector<Vec2>& fan, const Area& area,
                                const Paint& paint) {
  if (fan.size() < 3) return std::nullopt;
  DrawCall call;
  call.shape = DrawCall::Shape::Fan;
  call.texture = paint.texture;
  call.textureId = paint.textureId;
  call.color = paint.color;
  call.vertices.reserve(fan.size());
  for (Vec2 p : fan) {
    Vec2 pixel = toPixels.apply(p);
    Vec2 uv = area.uvAt(p);
    call.vertices.push_back({{pixel.x, pixel.y}, paint.color, {uv.x, uv.y}});
  }
  for (int i = 1; i + 1 < static_cast<int>(fan.size()); ++i) call.indices.insert(call.indices.end(), {0, i, i + 1});
  return call;
}

// The area's part of the picture. An object that is only turned and scaled (nearly always) is a rotated
// copy, which SDL draws exactly and fast, or for a plain colour a filled rectangle when it is not turned;
// anything else goes as two triangles.
std::optional<DrawCall> areaCall(const Transform2D& toPixels, const Area& area, const Paint& paint, bool smoothTurns) {
  Vec2 across{toPixels.a, toPixels.b}, up{toPixels.c, toPixels.d};
  float acrossLength = std::hypot(across.x, across.y), upLength = std::hypot(up.x, up.y);
  bool skewed = std::fabs(across.x * up.x + across.y * up.y) > 1e-3f * acrossLength * upLength;
  bool turned = std::fabs(across.y) > 1e-3f * acrossLength;
  if (skewed || acrossLength <= 0 || upLength <= 0 || (!paint.texture && turned))
    return fanCall(toPixels, corners(area.lo, area.hi), area, paint);
  DrawCall call;
  call.texture = paint.texture;
  call.textureId = paint.textureId;
  call.color = paint.color;
  Vec2 middle = toPixels.apply((area.lo + area.hi) * 0.5f);
  float width = acrossLength * (area.hi.x - area.lo.x), height = upLength * (area.hi.y - area.lo.y);
  if (!paint.texture) {
    call.shape = DrawCall::Shape::Fill;
    call.destination = {middle.x - width / 2, middle.y - height / 2, width, height};
    return call;
  }
  Vec2 texels{static_cast<float>(paint.width), static_cast<float>(paint.height)};
  call.source = {static_cast<int>(std::lround(area.uvLo.x * texels.x)),
                 static_cast<int>(std::lround(area.uvLo.y * texels.y)),
                 static_cast<int>(std::lround((area.uvHi.x - area.uvLo.x) * texels.x)),
                 static_cast<int>(std::lround((area.uvHi.y - area.uvLo.y) * texels.y))};
  if (call.source.w <= 0 || call.source.h <= 0) return std::nullopt;
  // A copy made for this size is drawn one to one, which SDL does without scaling.
  if (std::fabs(width - static_cast<float>(call.source.w)) < 1) width = static_cast<float>(call.source.w);
  if (std::fabs(height - static_cast<float>(call.source.h)) < 1) height = static_cast<float>(call.source.h);
  call.destination = {middle.x - width / 2, middle.y - height / 2, width, height};
  // Pixel rows grow downwards: an unmirrored object maps its up to the screen's up, so the map turns
  // the plane over; one that does not is mirrored.
  bool mirrored = toPixels.a * toPixels.d - toPixels.b * toPixels.c > 0;
  call.flip = mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
  call.degrees = turned ? std::atan2(across.y, across.x) / kDegreesToRadians : 0;
  call.scaleMode = turned && !smoothTurns ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
  // Copying an opaque picture straight is far cheaper than blending it, and gives the same pixels.
  call.opaque = paint.opaque && paint.color.a == 255 && !turned && !mirrored;
  return call;
}

// Sizes a quarter apart, for a picture whose size keeps changing: the smallest of them at least as large as
// a picture drawn this many pixels wide and high (never larger than its own size for a bitmap, nor than
// 4096 pixels), so that its texture is shrunk by at most a quarter when shown.
std::pair<int, int> steppedSize(const Picture& picture, Vec2 drawnPixels) {
  constexpr float kStep = 1.25f, kLargest = 4096;
  float width = static_cast<float>(picture.width()), height = static_cast<float>(picture.height());
  float scale = std::max(drawnPixels.x / width, drawnPixels.y / height);
  float factor = std::pow(kStep, std::ceil(std::log(std::max(scale, 1e-3f)) / std::log(kStep) - 1e-4f));
  if (!picture.isDrawing()) factor = std::min(factor, 1.0f);
  factor = std::min({factor, kLargest / width, kLargest / height});
  return {std::max(1, static_cast<int>(std::lround(width * factor))),
          std::max(1, static_cast<int>(std::lround(height * factor)))};
}

// The size of the texture for drawing a picture this many pixels wide and high: exactly that, since
// scaling and turning a copy on every frame costs far more (in the software renderer above all) and looks
// grainier. A drawing is drawn anew at that size, however large, so that it stays sharp; a bitmap is never
// made larger than its own size.
std::pair<int, int> textureSize(const Picture& picture, Vec2 drawnPixels) {
  constexpr int kLargest = 4096;
  int widest = picture.isDrawing() ? kLargest : picture.width(),
      highest = picture.isDrawing() ? kLargest : picture.height();
  return {std::clamp(static_cast<int>(std::lround(drawnPixels.x)), 1, widest),
          std::clamp(static_cast<int>(std::lround(drawnPixels.y)), 1, highest)};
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

Viewport Viewport::fit(int width, int height, Vec2 canvasSize) {
  Viewport v;
  v.canvasSize = canvasSize;
  v.scale = std::min(static_cast<float>(width) / canvasSize.x, static_cast<float>(height) / canvasSize.y);
  v.left = (static_cast<float>(width) - canvasSize.x * v.scale) / 2;
  v.top = (static_cast<float>(height) - canvasSize.y * v.scale) / 2;
  return v;
}

Transform2D Viewport::canvasToPixels() const {
  return {scale, 0, 0, -scale, left + canvasSize.x / 2 * scale, top + canvasSize.y / 2 * scale};
}

Vec2 Viewport::pixelsToCanvas(Vec2 pixels) const { return canvasToPixels().inverse().apply(pixels); }

struct Renderer::PictureTexture {
  std::weak_ptr<const Picture> picture;
  int wantedWidth = 0, wantedHeight = 0;
  // Null until decoded (or a stand-in meanwhile, see standIn), and for good when it did not decode.
  SDL_Texture* texture = nullptr;
  std::uint64_t id = 0;
  int width = 0, height = 0;
  bool opaque = false;
  bool decoded = false;
  long long usedInFrame = 0;
  Paint paint(SDL_Color color) const { return {texture, id, width, height, opaque, color}; }
};

// The letters of a label, or the ring around them of an outlined one; white, tinted when drawn.
struct Renderer::TextPart {
  SDL_Texture* texture = nullptr;
  std::uint64_t id = 0;
  TextPart() = default;
  TextPart(TextPart&& other) noexcept : texture(std::exchange(other.texture, nullptr)), id(other.id) {}
  TextPart& operator=(TextPart&& other) noexcept {
    std::swap(texture, other.texture);
    id = other.id;
    return *this;
  }
  ~TextPart() { release(); }
  void release() {
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
  }
};

// A text set in lines and drawn, shared by every label that shows the same text by the same rules.
struct Renderer::TextTexture {
  TextPart fill, ring;  // no fill: the text draws nothing
  int width = 0, height = 0;
  TextLayout layout;
  long long usedInFrame = 0;
  std::size_t bytes() const { return static_cast<std::size_t>(width) * height * 4 * (ring.texture ? 2 : 1); }
};

// The size a text fits at on its own, for its size group.
struct Renderer::TextFit {
  int pixels = 0;
  long long usedInFrame = 0;
};

Renderer::Renderer(SDL_Renderer* target, const GameFacts& game, bool keepsPixels, std::uint32_t pixelFormat)
    : target_(target),
      canvasSize_(game.canvasSize),
      font_(std::make_unique<Font>(game.fontFile, game.fallbackFontFiles, &platformFilesOnDemand())),
      keepsPixels_(keepsPixels),
      pixelFormat_(pixelFormat),
      decoder_(pixelFormat) {
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(target_, &info);
  smoothTurns_ = !(info.flags & SDL_RENDERER_SOFTWARE);
}

Renderer::~Renderer() {
  for (auto& [key, entry] : pictures_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
}

void Renderer::repaintAll() { shown_.clear(); }

void Renderer::prepare(Object& scene) {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(target_, &width, &height);
  viewport_ = Viewport::fit(width, height, canvasSize_);
  list(scene, true);
}

bool Renderer::draw(Object& scene, Wait wait) {
  ++frame_;
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(target_, &width, &height);
  if (width != width_ || height != height_) repaintAll();
  width_ = width, height_ = height;
  viewport_ = Viewport::fit(width, height, canvasSize_);
  // A fallback font that has just come (the browser fetches its emoji font when a text first needs it) may
  // have letters that showed as boxes: every text is set again.
  if (font_->openArrivedFallbacks()) texts_.clear();
  // With nothing shown yet there is no earlier frame to keep showing: the first one waits for its pictures.
  bool whole = wait == Wait::ForEveryPicture || shownScene_ == 0;
  takeDecodedPictures();
  list(scene, whole);
  for (int listing = 1; whole && incomplete_ && listing < kMostListings; ++listing) {
    decoder_.waitForAll();
    takeDecodedPictures();
    list(scene, whole);
  }
  if (incomplete_ && !whole) return false;

  bool newScene = scene.id() != shownScene_;
  std::vector<SDL_Rect> areas;
  if (!keepsPixels_ || shown_.empty()) {
    if (shown_.empty() || !(shown_ == calls_)) areas.push_back({0, 0, width, height});
  } else {
    areas = changedAreas(shown_, calls_, width, height);
  }
  for (const SDL_Rect& area : areas) paint(target_, calls_, area);
  std::swap(shown_, calls_);
  shownScene_ = scene.id();
  forgetUnused(newScene);
  return !areas.empty();
}

void Renderer::list(Object& scene, bool exactPictures) {
  calls_.clear();
  lacking_.clear();
  shownTexts_.clear();
  exactPictures_ = exactPictures;
  incomplete_ = false;
  sizeGroups(scene);
  // Nothing is drawn into the bars around the canvas: what lies beyond its edges (a dialog waiting above the
  // screen, a bubble drifting off it) is cut at them, as a phone's screen would cut it.
  auto edge = [](float pixels) { return static_cast<int>(std::lround(pixels)); };
  int left = edge(viewport_.left), top = edge(viewport_.top);
  SDL_Rect canvas{left, top, edge(viewport_.left + canvasSize_.x * viewport_.scale) - left,
                  edge(viewport_.top + canvasSize_.y * viewport_.scale) - top};
  listObject(scene, &canvas);
  decoder_.want(lacking_);
}

void Renderer::listObject(Object& o, const SDL_Rect* clip) {
  if (!o.activeSelf()) return;
  const Button* button = o.get<Button>();
  Color tint = button ? button->tint() : Color{};
  for (auto& c : o.components()) {
    if (auto* image = dynamic_cast<const Image*>(c.get()))
      listImage(o, *image, tint, clip);
    else if (auto* label = dynamic_cast<const Label*>(c.get()))
      listLabel(o, *label, tint, clip);
  }
  if (!o.clipsChildren()) {
    for (std::size_t i = 0; i < o.childCount(); ++i) listObject(*o.child(i), clip);
    return;
  }
  // A scroll view shows its content only inside its outline on screen (a turned view: the box around it).
  Transform2D toPixels = viewport_.canvasToPixels() * o.localToCanvas();
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (Vec2 corner : corners(o.rectMin(), o.rectMax())) {
    Vec2 p = toPixels.apply(corner);
    minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
  }
  SDL_Rect inner{static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
                 static_cast<int>(std::ceil(maxX) - std::floor(minX)),
                 static_cast<int>(std::ceil(maxY) - std::floor(minY))};
  if (clip && !SDL_IntersectRect(clip, &inner, &inner)) inner = {0, 0, 0, 0};
  for (std::size_t i = 0; i < o.childCount(); ++i) listObject(*o.child(i), &inner);
}

void Renderer::listImage(const Object& o, const Image& image, Color tint, const SDL_Rect* clip) {
  if (!o.hasRect()) return;
  SDL_Color color = sdlColor(image.color, tint);
  if (color.a == 0) return;
  Area area{o.rectMin(), o.rectMax()};
  Transform2D toPixels = viewport_.canvasToPixels() * o.localToCanvas();
  Paint paint{nullptr, 0, 1, 1, false, color};
  if (const Picture* picture = image.picture.get()) {
    if (image.preserveAspect)
      keepAspect(area.lo, area.hi, static_cast<float>(picture->width()) / static_cast<float>(picture->height()));
    const PictureTexture* texture =
        textureFor(image.picture, {std::hypot(toPixels.a, toPixels.b) * (area.hi.x - area.lo.x),
                                   std::hypot(toPixels.c, toPixels.d) * (area.hi.y - area.lo.y)});
    if (!texture) return;  // not decoded yet, or it does not decode (and said so)
    paint = texture->paint(color);
  }
  float amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
  if (image.fillMethod != FillMethod::None && amount <= 0) return;
  std::optional<DrawCall> call;
  if (image.fillMethod == FillMethod::Horizontal) {
    call = areaCall(toPixels, horizontalCut(area, amount, image.fillOrigin), paint, smoothTurns_);
  } else if (image.fillMethod == FillMethod::Radial360 && amount < 1) {
    call = fanCall(toPixels, ringSlice(area.lo, area.hi, amount, image.fillOrigin, image.fillClockwise), area, paint);
  } else {
    call = areaCall(toPixels, area, paint, smoothTurns_);
  }
  if (!call) return;
  if (clip) call->clip = *clip;
  calls_.push_back(std::move(*call));
}

void Renderer::listLabel(const Object& o, const Label& label, Color tint, const SDL_Rect* clip) {
  if (!o.hasRect() || label.text.empty()) return;
  const TextTexture* text = textFor(o, label);
  if (!text) return;
  Vec2 lo = o.rectMin(), hi = o.rectMax();
  Vec2 size{static_cast<float>(text->width) / viewport_.scale, static_cast<float>(text->height) / viewport_.scale};
  float x = label.align == HorizontalAlign::Left    ? lo.x
            : label.align == HorizontalAlign::Right ? hi.x - size.x
                                                    : (lo.x + hi.x - size.x) / 2;
  float y = label.verticalAlign == VerticalAlign::Bottom ? lo.y
            : label.verticalAlign == VerticalAlign::Top  ? hi.y - size.y
                                                         : (lo.y + hi.y - size.y) / 2;
  Area area{{x, y}, {x + size.x, y + size.y}};
  Transform2D toPixels = viewport_.canvasToPixels() * o.localToCanvas();
  auto list = [&](const TextPart& part, Color color) {
    if (!part.texture) return;
    Paint paint{part.texture, part.id, text->width, text->height, false, sdlColor(color, tint)};
    std::optional<DrawCall> call = areaCall(toPixels, area, paint, smoothTurns_);
    if (!call) return;
    if (clip) call->clip = *clip;
    calls_.push_back(std::move(*call));
  };
  list(text->ring, label.outlineColor);
  // The letters are drawn in their colour (so that an emoji keeps its own); only the alpha is left to tint.
  list(text->fill, Color{1, 1, 1, label.color.a});
}

const Renderer::PictureTexture* Renderer::textureFor(const std::shared_ptr<const Picture>& picture, Vec2 drawnPixels) {
  auto [width, height] = textureSize(*picture, drawnPixels);
  PictureTexture& exact = entry(picture, width, height);
  bool heldStill = exact.usedInFrame == frame_ - 1;
  exact.usedInFrame = frame_;
  if (exact.decoded) return exact.texture ? &exact : nullptr;
  // A picture whose size keeps changing (it grows, shrinks, pulses) is drawn from textures a step apart,
  // which every object showing it shares, and decoded at its own size once it holds still.
  PictureTexture* nearest = exactPictures_ ? nullptr : nearestTexture(picture->id(), width, height);
  if (nearest && !heldStill) {
    auto [stepWidth, stepHeight] = steppedSize(*picture, drawnPixels);
    PictureTexture& step = entry(picture, stepWidth, stepHeight);
    step.usedInFrame = frame_;
    if (step.decoded) return step.texture ? &step : nullptr;
    lacking_.push_back({picture, stepWidth, stepHeight});
  } else {
    lacking_.push_back({picture, width, height});
  }
  // Meanwhile the picture at the nearest size it has; with none, the frame waits for it.
  if (!nearest) {
    incomplete_ = true;
    return nullptr;
  }
  nearest->usedInFrame = frame_;
  if (heldStill && nearest != &exact && standIn(exact, *nearest)) return &exact;
  return nearest;
}

// A picture that holds still at a size not decoded yet is drawn until then from the nearest size it has,
// scaled once to its own size. Copied one to one, any part of it paints as the whole would, so a change
// beside it (a list's entries) repaints only itself, not all of a stretched copy (a panel behind them).
bool Renderer::standIn(PictureTexture& exact, const PictureTexture& nearest) {
  SDL_Texture* copy =
      SDL_CreateTexture(target_, pixelFormat_, SDL_TEXTUREACCESS_TARGET, exact.wantedWidth, exact.wantedHeight);
  if (!copy) return false;
  SDL_Texture* output = SDL_GetRenderTarget(target_);
  SDL_SetRenderTarget(target_, copy);
  SDL_SetTextureBlendMode(nearest.texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(nearest.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(nearest.texture, 255);
  SDL_SetTextureScaleMode(nearest.texture, SDL_ScaleModeLinear);
  SDL_RenderCopy(target_, nearest.texture, nullptr, nullptr);
  SDL_SetRenderTarget(target_, output);
  exact.texture = copy;
  exact.id = nextTextureId_++;
  exact.width = exact.wantedWidth, exact.height = exact.wantedHeight;
  exact.opaque = nearest.opaque;
  return true;
}

Renderer::PictureTexture& Renderer::entry(const std::shared_ptr<const Picture>& picture, int width, int height) {
  PictureTexture& found = pictures_[{picture->id(), width, height}];
  found.picture = picture;
  found.wantedWidth = width, found.wantedHeight = height;
  return found;
}

Renderer::PictureTexture* Renderer::nearestTexture(std::uint64_t picture, int width, int height) {
  PictureTexture* nearest = nullptr;
  int nearestGap = 0;
  for (auto it = pictures_.lower_bound({picture, 0, 0}); it != pictures_.end() && std::get<0>(it->first) == picture;
       ++it) {
    int gap = std::abs(it->second.width - width) + std::abs(it->second.height - height);
    if (it->second.texture && (!nearest || gap < nearestGap)) nearest = &it->second, nearestGap = gap;
  }
  return nearest;
}

void Renderer::takeDecodedPictures() {
  for (PictureDecoder::Result& result : decoder_.finished()) {
    auto it = pictures_.find({result.job.picture->id(), result.job.width, result.job.height});
    if (it == pictures_.end() || it->second.decoded) continue;
    PictureTexture& entry = it->second;
    entry.decoded = true;
    if (entry.texture) SDL_DestroyTexture(entry.texture);  // the stand-in
    entry.texture = nullptr;
    if (result.bytes.empty()) continue;
    entry.texture = SDL_CreateTexture(target_, pixelFormat_, SDL_TEXTUREACCESS_STATIC, result.width, result.height);
    SDL_UpdateTexture(entry.texture, nullptr, result.bytes.data(), result.width * 4);
    entry.id = nextTextureId_++;
    entry.width = result.width, entry.height = result.height;
    entry.opaque = result.opaque;
  }
}

// What a label's text must fit, in the output's pixels: its rectangle, less its outline on every side.
TextRules Renderer::rulesFor(const Object& o, const Label& label) const {
  TextRules rules;
  rules.largest = std::min(static_cast<int>(std::lround(label.fontSize * viewport_.scale)), kLargestFontPixels);
  rules.smallest =
      std::clamp(static_cast<int>(std::lround(label.minFontSize * viewport_.scale)), 1, std::max(rules.largest, 1));
  rules.bestFit = label.bestFit;
  rules.wrap = label.wrap;
  int ring = ringPixels(label);
  Vec2 size = o.size() * viewport_.scale;
  rules.width = std::max(1, static_cast<int>(size.x) - 2 * ring);
  rules.height = static_cast<int>(size.y) - 2 * ring;
  rules.separator = label.separator;
  return rules;
}

int Renderer::ringPixels(const Label& label) const {
  if (label.outlineWidth <= 0) return 0;
  return std::max(1, static_cast<int>(std::lround(label.outlineWidth * viewport_.scale)));
}

namespace {

// Labels share what they draw by this key, so each text in it is led by its length: no text can read as
// another with other rules.
std::string keyOf(const std::string& text, const TextRules& rules) {
  return std::to_string(text.size()) + ':' + text + std::to_string(rules.separator.size()) + ':' + rules.separator +
         std::to_string(rules.largest) + ' ' + std::to_string(rules.smallest) + ' ' + std::to_string(rules.bestFit) +
         ' ' + std::to_string(rules.wrap) + ' ' + std::to_string(rules.width) + ' ' + std::to_string(rules.height);
}

}  // namespace

// The size each group of labels is drawn at this frame: the smallest that any of its shown labels fits.
void Renderer::sizeGroups(Object& scene) {
  groupPixels_.clear();
  sizeGroupsIn(scene);
}

void Renderer::sizeGroupsIn(Object& o) {
  if (!o.activeSelf()) return;
  if (auto* label = o.get<Label>(); label && o.hasRect() && !label->sizeGroup.empty() && !label->text.empty()) {
    TextRules rules = rulesFor(o, *label);
    auto [fit, unknown] = fits_.try_emplace(keyOf(label->text, rules));
    if (unknown) {
      fit->second.pixels = layoutText(label->text, rules, *font_).pixels;
      ++textsSet_;
    }
    fit->second.usedInFrame = frame_;
    auto [group, added] = groupPixels_.try_emplace(label->sizeGroup, fit->second.pixels);
    if (!added) group->second = std::min(group->second, fit->second.pixels);
  }
  for (std::size_t i = 0; i < o.childCount(); ++i) sizeGroupsIn(*o.child(i));
}

// Text is drawn at the output's pixel size and kept as a texture under everything its pixels depend on, so
// that a label is set and drawn again only when one of those changes, and labels showing the same text
// alike (a list's prices, an entry shown again for another item) share one. The object's own scale
// stretches it, so an animated label is not drawn again every frame.
const Renderer::TextTexture* Renderer::textFor(const Object& o, const Label& label) {
  TextRules rules = rulesFor(o, label);
  if (rules.largest < 1) return nullptr;
  if (auto group = groupPixels_.find(label.sizeGroup); !label.sizeGroup.empty() && group != groupPixels_.end())
    rules.largest = std::min(rules.largest, group->second), rules.smallest = std::min(rules.smallest, rules.largest);
  int ring = ringPixels(label);
  const Color& c = label.color;
  std::string key = keyOf(label.text, rules) + ' ' + std::to_string(ring) + ' ' +
                    std::to_string(static_cast<int>(label.align)) + ' ' + std::to_string(c.r) + ' ' +
                    std::to_string(c.g) + ' ' + std::to_string(c.b);

  auto [found, unknown] = texts_.try_emplace(std::move(key));
  TextTexture& entry = found->second;
  entry.usedInFrame = frame_;
  if (unknown) drawText(entry, label, rules, ring);
  if (!entry.fill.texture) return nullptr;
  shownTexts_[&label] = &entry;
  return &entry;
}

void Renderer::drawText(TextTexture& entry, const Label& label, const TextRules& rules, int ring) {
  entry.layout = layoutText(label.text, rules, *font_);
  ++textsSet_;
  SurfacePtr fill = font_->draw(entry.layout, label.align, ring, {label.color.r, label.color.g, label.color.b, 1});
  if (!fill) return;
  entry.fill = textureOf(*fill);
  if (ring > 0)
    if (SurfacePtr around = Font::ringAround(*fill, ring)) entry.ring = textureOf(*around);
  entry.width = fill->w;
  entry.height = fill->h;
}

Renderer::TextPart Renderer::textureOf(SDL_Surface& surface) {
  // In the output's own format, so that its copies need no conversion.
  SurfacePtr converted(SDL_ConvertSurfaceFormat(&surface, pixelFormat_, 0), &SDL_FreeSurface);
  TextPart part;
  part.texture = SDL_CreateTextureFromSurface(target_, converted ? converted.get() : &surface);
  part.id = nextTextureId_++;
  return part;
}

const TextLayout* Renderer::laidOut(const Label& label) const {
  auto found = shownTexts_.find(&label);
  return found != shownTexts_.end() ? &found->second->layout : nullptr;
}

namespace {

// Lets go of the entries not drawn in this frame that `stale` names, then, while the rest hold more than
// `budget` bytes, of those drawn longest ago; `release` frees an entry's textures before it goes.
template <typename Key, typename Entry, typename Stale, typename Bytes, typename Release>
void keepWithin(std::map<Key, Entry>& entries, long long frame, std::size_t budget, Stale stale, Bytes bytesOf,
                Release release) {
  std::size_t bytes = 0;
  std::vector<std::pair<long long, typename std::map<Key, Entry>::iterator>> byAge;
  for (auto it = entries.begin(); it != entries.end();) {
    if (it->second.usedInFrame != frame && stale(it->second)) {
      release(it->second);
      it = entries.erase(it);
      continue;
    }
    bytes += bytesOf(it->second);
    byAge.push_back({it->second.usedInFrame, it});
    ++it;
  }
  // Of entries drawn in the same frame, those earlier in the map go first.
  std::stable_sort(byAge.begin(), byAge.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [usedInFrame, it] : byAge) {
    if (bytes <= budget || usedInFrame == frame) break;
    bytes -= bytesOf(it->second);
    release(it->second);
    entries.erase(it);
  }
}

}  // namespace

void Renderer::forgetUnused(bool newScene) {
  // A new scene's first frame shows what it uses: the pictures and texts of the scene before go with it. A
  // size looked up but not decoded is only kept while it is wanted.
  auto longUnused = [&](long long usedInFrame) { return newScene || frame_ - usedInFrame > kFramesKeptUnused; };
  keepWithin(
      pictures_, frame_, kPictureTextureBudget,
      [&](const PictureTexture& entry) {
        return !entry.decoded || entry.picture.expired() || longUnused(entry.usedInFrame);
      },
      [](const PictureTexture& entry) { return static_cast<std::size_t>(entry.width) * entry.height * 4; },
      [](PictureTexture& entry) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
      });
  keepWithin(
      texts_, frame_, kTextTextureBudget, [&](const TextTexture& entry) { return longUnused(entry.usedInFrame); },
      [](const TextTexture& entry) { return entry.bytes(); }, [](TextTexture&) {});
  std::erase_if(fits_,
                [&](auto& fit) { return fit.second.usedInFrame != frame_ && longUnused(fit.second.usedInFrame); });
}

}  // namespace engine
