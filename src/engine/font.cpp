/*
 * Measures and draws text with SDL_ttf through a single open font whose size is switched on
 * demand. The measuring methods set the size through useSize, and it stays set for whatever uses
 * font_ next. draw builds a block of white lines on clear ground with a margin around them;
 * ringAround spreads the letters of such a block into an outline of the same surface size.
 */
#include "engine/font.h"

#include "engine/platform.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>
#include <vector>

namespace engine {

Font::Font(const std::filesystem::path& file) {
  if (TTF_Init() != 0) throw PlatformError(std::string("the font library does not start: ") + TTF_GetError());
  font_ = TTF_OpenFont(file.string().c_str(), 48);
  if (!font_) {
    std::string why = TTF_GetError();
    // A throwing constructor runs no destructor, so the TTF_Init above is balanced here. The error
    // text is copied first, before the library shuts down.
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
  // SDL_ttf needs a terminated string, which a string_view does not promise.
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
  SurfacePtr block(SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_RGBA32),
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
  // This also leaves font_ at the layout's size for the rendering below; width() sets no size for
  // an empty line.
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

// Stamps that reach past the surface are clipped, so the letters need a clear margin of at least
// `width` around them.
SurfacePtr Font::ringAround(SDL_Surface& letters, int width) {
  SurfacePtr ring = clearBlock(letters.w, letters.h);
  if (!ring) return ring;
  SDL_SetSurfaceBlendMode(&letters, SDL_BLENDMODE_BLEND);
  // The letters stamped at every whole offset within the ring's width: a round, soft-edged spread.
  for (int dy = -width; dy <= width; ++dy)
    for (int dx = -width; dx <= width; ++dx) {
      // For width 2, offset (1, 1) gives 2, within 4, and is stamped; (2, 1) gives 5 and is left
      // out, which rounds the corners.
      if (dx * dx + dy * dy > width * width) continue;
      SDL_Rect at{dx, dy, 0, 0};
      SDL_BlitSurface(&letters, nullptr, ring.get(), &at);
    }
  return ring;
}

}  // namespace engine
