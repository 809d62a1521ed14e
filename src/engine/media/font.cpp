#include "engine/media/font.h"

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

Font::Font(const std::filesystem::path& file) {
  if (TTF_Init() != 0) throw PlatformError(std::string("the font library does not start: ") + TTF_GetError());
  font_ = TTF_OpenFont(file.string().c_str(), 48);
  if (!font_) {
    std::string why = TTF_GetError();
    TTF_Quit();
    throw PlatformError("the game's font " + file.string() + " does not open: " + why);
  }
  pixels_ = 48;
}

Font::~Font() {
  TTF_CloseFont(font_);
  TTF_Quit();
}

void Font::useSize(int pixels) {
  if (pixels == pixels_) return;
  TTF_SetFontSize(font_, pixels);
  pixels_ = pixels;
}

int Font::width(std::string_view line, int pixels) {
  if (line.empty()) return 0;
  useSize(pixels);
  int w = 0, h = 0;
  std::string text(line);
  return TTF_SizeUTF8(font_, text.c_str(), &w, &h) == 0 ? w : 0;
}

int Font::lineSkip(int pixels) {
  useSize(pixels);
  return TTF_FontLineSkip(font_);
}

int Font::lineHeight(int pixels) {
  useSize(pixels);
  return TTF_FontHeight(font_);
}

namespace {

SurfacePtr clearBlock(int width, int height) {
  SurfacePtr block(
      SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_RGBA32),
      &SDL_FreeSurface);
  // White where nothing is drawn too, so that blending soft edges in keeps them white.
  if (block) SDL_FillRect(block.get(), nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
  return block;
}

}  // namespace

SurfacePtr Font::draw(const TextLayout& layout, HorizontalAlign align, int margin) {
  SurfacePtr block = clearBlock(layout.width + 2 * margin, layout.height + 2 * margin);
  if (!block) return block;
  std::vector<int> lefts;
  for (const std::string& line : layout.lines) {
    int spare = layout.width - width(line, layout.pixels);
    lefts.push_back(align == HorizontalAlign::Left ? 0 : align == HorizontalAlign::Right ? spare : spare / 2);
  }
  int skip = lineSkip(layout.pixels);
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    if (layout.lines[i].empty()) continue;
    SurfacePtr line(TTF_RenderUTF8_Blended(font_, layout.lines[i].c_str(), SDL_Color{255, 255, 255, 255}),
                    &SDL_FreeSurface);
    if (!line) continue;
    SDL_SetSurfaceBlendMode(line.get(), SDL_BLENDMODE_BLEND);
    SDL_Rect at{lefts[i] + margin, static_cast<int>(i) * skip + margin, 0, 0};
    SDL_BlitSurface(line.get(), nullptr, block.get(), &at);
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
