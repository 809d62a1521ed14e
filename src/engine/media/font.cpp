#include "engine/media/font.h"

#include "engine/core/log.h"
#include "engine/core/platform_error.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

namespace {

Uint8 channel(float value) { return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)); }

SurfacePtr noSurface() { return SurfacePtr(nullptr, &SDL_FreeSurface); }

SurfacePtr clearBlock(int width, int height, Color letters = {}) {
  SurfacePtr block(
      SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_RGBA32),
      &SDL_FreeSurface);
  // The letters' colour where nothing is drawn too, so that blending their soft edges in keeps that colour.
  if (block)
    SDL_FillRect(block.get(), nullptr,
                 SDL_MapRGBA(block->format, channel(letters.r), channel(letters.g), channel(letters.b), 0));
  return block;
}

}  // namespace

Font::Font(const std::filesystem::path& file, const std::vector<std::filesystem::path>& fallbacks,
           FilesOnDemand* onDemand)
    : onDemand_(onDemand) {
  if (TTF_Init() != 0) throw PlatformError(std::string("the font library does not start: ") + TTF_GetError());
  constexpr int kOpeningPixels = 48;
  TTF_Font* own = TTF_OpenFont(file.string().c_str(), kOpeningPixels);
  if (!own) {
    std::string why = TTF_GetError();
    TTF_Quit();
    throw PlatformError("the game's font " + file.string() + " does not open: " + why);
  }
  faces_.push_back({own, false, 0});
  pixels_ = kOpeningPixels;
  for (std::size_t i = 0; i < fallbacks.size(); ++i) {
    const std::filesystem::path& fallback = fallbacks[i];
    if (TTF_Font* font = TTF_OpenFont(fallback.string().c_str(), pixels_)) {
      addFace(font, i + 1);
    } else if (onDemand_ && onDemand_->heldBack(fallback)) {
      awaited_.push_back({fallback, i + 1});
    } else {
      log().warn("the fallback font " + fallback.string() + " does not open (" + TTF_GetError() +
                 "): the letters only it has show as boxes");
    }
  }
}

Font::~Font() {
  for (const Face& face : faces_) TTF_CloseFont(face.font);
  TTF_Quit();
}

// A font opened at the current size, in its place in the order.
void Font::addFace(TTF_Font* font, std::size_t place) {
  // A font of bitmaps keeps its one size whatever it is asked for.
  int asked = TTF_FontHeight(font);
  TTF_SetFontSize(font, pixels_ * 2);
  bool oneSize = TTF_FontHeight(font) == asked;
  TTF_SetFontSize(font, pixels_);
  auto after = std::find_if(faces_.begin(), faces_.end(), [&](const Face& face) { return face.place > place; });
  faces_.insert(after, {font, oneSize, place});
}

void Font::useSize(int pixels) {
  if (pixels == pixels_) return;
  for (const Face& face : faces_)
    if (!face.oneSize) TTF_SetFontSize(face.font, pixels);
  pixels_ = pixels;
}

bool Font::covers(char32_t character) const {
  return std::any_of(faces_.begin(), faces_.end(),
                     [&](const Face& face) { return TTF_GlyphIsProvided32(face.font, character) != 0; });
}

std::vector<TextRun> Font::runsOf(std::string_view line) {
  const bool asking = std::any_of(awaited_.begin(), awaited_.end(), [](const AwaitedFallback& f) { return !f.asked; });
  bool mayLack = false;
  std::vector<TextRun> runs = textRuns(line, faces_.size(), [&](std::size_t face, char32_t character) {
    // An emoji font's blank and digits are there for its keycaps, and far too wide for text.
    bool has = !(faces_[face].oneSize && character < 0x80) && TTF_GlyphIsProvided32(faces_[face].font, character) != 0;
    if (asking && !has && face + 1 == faces_.size() && character >= 0x80) mayLack = true;
    return has;
  });
  if (mayLack) askForAwaitedFallbacks(line);
  return runs;
}

// Only a letter beyond ASCII asks: the game's font has every ASCII one a fallback could give. Which of the
// fallbacks still to come has it shows only once they are open, so every one of them is asked for.
void Font::askForAwaitedFallbacks(std::string_view line) {
  std::u32string letters = decodeUtf8(line);
  if (std::none_of(letters.begin(), letters.end(), [&](char32_t c) { return c >= 0x80 && !covers(c); })) return;
  for (AwaitedFallback& fallback : awaited_) {
    if (fallback.asked) continue;
    fallback.asked = true;
    onDemand_->askFor({fallback.file});
  }
}

bool Font::openArrivedFallbacks() {
  bool opened = false;
  for (auto fallback = awaited_.begin(); fallback != awaited_.end();) {
    if (!fallback->asked || onDemand_->heldBack(fallback->file)) {
      ++fallback;
      continue;
    }
    if (TTF_Font* font = TTF_OpenFont(fallback->file.string().c_str(), pixels_)) {
      addFace(font, fallback->place);
      opened = true;
    } else {
      log().warn("the fallback font " + fallback->file.string() + " came but does not open (" + TTF_GetError() +
                 "): the letters only it has show as boxes");
    }
    fallback = awaited_.erase(fallback);
  }
  return opened;
}

double Font::prepare(const TextRun& run) {
  const Face& face = faces_[run.font];
  TTF_SetFontDirection(face.font, run.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  TTF_SetFontScriptName(face.font, run.script);
  if (!face.oneSize) return 1;
  return static_cast<double>(TTF_FontHeight(faces_[0].font)) / std::max(1, TTF_FontHeight(face.font));
}

int Font::runWidth(const TextRun& run) {
  double scale = prepare(run);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(faces_[run.font].font, run.text.c_str(), &w, &h) != 0) return 0;
  return static_cast<int>(std::lround(w * scale));
}

int Font::width(std::string_view line, int pixels) {
  if (line.empty()) return 0;
  useSize(pixels);
  int total = 0;
  for (const TextRun& run : runsOf(line)) total += runWidth(run);
  return total;
}

int Font::lineSkip(int pixels) {
  useSize(pixels);
  return TTF_FontLineSkip(faces_[0].font);
}

int Font::lineHeight(int pixels) {
  useSize(pixels);
  return TTF_FontHeight(faces_[0].font);
}

// A run's letters, standing on the game font's baseline: as tall as its line, and as wide as it measures.
SurfacePtr Font::drawRun(const TextRun& run, Color letters) {
  double scale = prepare(run);
  const Face& face = faces_[run.font];
  SDL_Color colour{channel(letters.r), channel(letters.g), channel(letters.b), 255};
  SurfacePtr drawn(TTF_RenderUTF8_Blended(face.font, run.text.c_str(), colour), &SDL_FreeSurface);
  if (!drawn) return noSurface();
  SDL_SetSurfaceBlendMode(drawn.get(), SDL_BLENDMODE_BLEND);
  SurfacePtr placed = clearBlock(runWidth(run), TTF_FontHeight(faces_[0].font), letters);
  if (!placed) return noSurface();
  int top = TTF_FontAscent(faces_[0].font) - static_cast<int>(std::lround(TTF_FontAscent(face.font) * scale));
  SDL_Rect at{0, top, static_cast<int>(std::lround(drawn->w * scale)), static_cast<int>(std::lround(drawn->h * scale))};
  if (scale != 1) {
    // Smoothly, into pixels of its own format, which are then blended in as a drawn run is.
    SurfacePtr scaled(
        SDL_CreateRGBSurfaceWithFormat(0, std::max(at.w, 1), std::max(at.h, 1), 32, drawn->format->format),
        &SDL_FreeSurface);
    if (!scaled || SDL_SoftStretchLinear(drawn.get(), nullptr, scaled.get(), nullptr) != 0) return noSurface();
    SDL_SetSurfaceBlendMode(scaled.get(), SDL_BLENDMODE_BLEND);
    drawn = std::move(scaled);
  }
  SDL_BlitSurface(drawn.get(), nullptr, placed.get(), &at);
  return placed;
}

SurfacePtr Font::draw(const TextLayout& layout, HorizontalAlign align, int margin, Color letters) {
  SurfacePtr block = clearBlock(layout.width + 2 * margin, layout.height + 2 * margin, letters);
  if (!block) return block;
  int skip = lineSkip(layout.pixels);
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const std::string& line = layout.lines[i];
    if (line.empty()) continue;
    int spare = layout.width - width(line, layout.pixels);
    int left = margin + (align == HorizontalAlign::Left ? 0 : align == HorizontalAlign::Right ? spare : spare / 2);
    for (const TextRun& run : runsOf(line)) {
      SurfacePtr drawn = drawRun(run, letters);
      if (!drawn) continue;
      SDL_SetSurfaceBlendMode(drawn.get(), SDL_BLENDMODE_BLEND);
      SDL_Rect at{left, static_cast<int>(i) * skip + margin, 0, 0};
      SDL_BlitSurface(drawn.get(), nullptr, block.get(), &at);
      left += drawn->w;
    }
  }
  return block;
}

// The ring is what stamping the letters at every whole offset within its width, one over the other,
// would give: a round, soft-edged spread, where a pixel keeps of what lies under it only the part that
// every stamp lets through. Those parts multiply, so their logarithms add up, and the sum over each row of
// the round spread is the difference of two running sums: the cost grows with the width, not its square.
SurfacePtr Font::ringAround(SDL_Surface& letters, int width) {
  SurfacePtr source(SDL_ConvertSurfaceFormat(&letters, SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
  SurfacePtr ring = clearBlock(letters.w, letters.h);
  if (!source || !ring) return SurfacePtr(nullptr, &SDL_FreeSurface);
  const int w = source->w, h = source->h;
  constexpr int kAlpha = 3;  // the alpha byte of an RGBA32 pixel

  // log(1 - alpha), the let-through part of one stamp; a fully covered pixel lets almost nothing through.
  std::array<double, 256> letThrough{};
  for (int a = 0; a < 256; ++a) letThrough[static_cast<std::size_t>(a)] = std::log(std::max(1.0 - a / 255.0, 1e-6));
  // Each row's running sums: sums[y][x] is the sum of the row's first x pixels.
  std::vector<double> sums(static_cast<std::size_t>(h) * static_cast<std::size_t>(w + 1), 0.0);
  auto sumsOf = [&](int y) { return sums.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w + 1); };
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const Uint8*>(source->pixels) + static_cast<std::ptrdiff_t>(y) * source->pitch;
    double* sum = sumsOf(y);
    for (int x = 0; x < w; ++x) sum[x + 1] = sum[x] + letThrough[row[4 * x + kAlpha]];
  }
  // How far the spread reaches sideways on each row from its middle.
  std::vector<int> reach(static_cast<std::size_t>(2 * width + 1));
  for (int dy = -width; dy <= width; ++dy)
    reach[static_cast<std::size_t>(dy + width)] =  // NOLINT(bugprone-misplaced-widening-cast): 0 to 2 * width
        static_cast<int>(std::sqrt(static_cast<double>(width * width - dy * dy)));

  for (int y = 0; y < h; ++y) {
    auto* out = static_cast<Uint8*>(ring->pixels) + static_cast<std::ptrdiff_t>(y) * ring->pitch;
    for (int x = 0; x < w; ++x) {
      double total = 0;
      for (int dy = std::max(-width, y - h + 1); dy <= std::min(width, y); ++dy) {
        int side = reach[static_cast<std::size_t>(dy + width)];  // NOLINT(bugprone-misplaced-widening-cast): as above
        const double* sum = sumsOf(y - dy);
        total += sum[std::min(x + side + 1, w)] - sum[std::max(x - side, 0)];
      }
      if (total == 0) continue;  // nothing of the letters within reach
      // Below e^-30 nothing shows through any more.
      out[4 * x + kAlpha] = static_cast<Uint8>(std::lround(255.0 * (1.0 - std::exp(std::max(total, -30.0)))));
    }
  }
  return ring;
}

}  // namespace engine
