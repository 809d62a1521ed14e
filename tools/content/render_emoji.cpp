// Renders concept pictures from the colour emoji font: one PNG per line of a list, each emoji centred on a
// transparent square. Used at build time only.
//
//     bubblequiz-emoji FONT LIST      LIST lines: <code points in hex, blank-separated> TAB <output .png>

#include "engine/core/utf8.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// The colour font holds a single bitmap strike; asking for this size gets it without FreeType rescaling.
constexpr int kStrikeSize = 109;
constexpr int kPictureSize = 256;
// A little air around the emoji so that its edges never touch the bubble's rim.
constexpr int kMargin = 12;

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface checked(SDL_Surface* surface, const std::string& what) {
  if (surface == nullptr) {
    throw std::runtime_error(what + ": " + SDL_GetError());
  }
  return Surface(surface);
}

// The first code point carries the picture (the rest select the emoji form or build a keycap), so a font
// without it would give an empty square instead of a concept.
std::string utf8FromCodePoints(TTF_Font* font, const std::string& hexCodePoints) {
  std::istringstream words(hexCodePoints);
  std::string text;
  std::string word;
  while (words >> word) {
    const auto codePoint = static_cast<char32_t>(std::stoul(word, nullptr, 16));
    if (text.empty() && !TTF_GlyphIsProvided32(font, codePoint)) {
      throw std::runtime_error("the font has no picture for " + hexCodePoints);
    }
    engine::appendUtf8(text, codePoint);
  }
  if (text.empty()) {
    throw std::runtime_error("no code points in \"" + hexCodePoints + "\"");
  }
  return text;
}

// Scaling works on premultiplied colour, so that the transparent surroundings do not bleed dark into the
// emoji's edges; the PNG wants straight alpha back.
void unpremultiply(SDL_Surface* surface) {
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                 static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      const std::uint32_t pixel = row[x];
      const std::uint32_t alpha = pixel >> 24;
      if (alpha == 0) {
        row[x] = 0;
        continue;
      }
      auto straight = [&](int shift) {
        return std::min<std::uint32_t>(255, (((pixel >> shift) & 0xFF) * 255 + alpha / 2) / alpha);
      };
      row[x] = (alpha << 24) | (straight(16) << 16) | (straight(8) << 8) | straight(0);
    }
  }
}

void renderPicture(TTF_Font* font, const std::string& hexCodePoints, const std::string& outputPath) {
  const std::string text = utf8FromCodePoints(font, hexCodePoints);
  Surface glyph =
      checked(TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}), "rendering " + hexCodePoints);
  Surface straight =
      checked(SDL_ConvertSurfaceFormat(glyph.get(), SDL_PIXELFORMAT_ARGB8888, 0), "converting " + hexCodePoints);
  Surface premultiplied =
      checked(SDL_CreateRGBSurfaceWithFormat(0, straight->w, straight->h, 32, SDL_PIXELFORMAT_ARGB8888), "allocating");
  SDL_PremultiplyAlpha(straight->w, straight->h, straight->format->format, straight->pixels, straight->pitch,
                       premultiplied->format->format, premultiplied->pixels, premultiplied->pitch);

  Surface picture = checked(SDL_CreateRGBSurfaceWithFormat(0, kPictureSize, kPictureSize, 32, SDL_PIXELFORMAT_ARGB8888),
                            "allocating");
  SDL_FillRect(picture.get(), nullptr, 0);
  const int inner = kPictureSize - 2 * kMargin;
  const double scale =
      std::min(static_cast<double>(inner) / premultiplied->w, static_cast<double>(inner) / premultiplied->h);
  SDL_Rect target;
  target.w = static_cast<int>(std::lround(premultiplied->w * scale));
  target.h = static_cast<int>(std::lround(premultiplied->h * scale));
  target.x = (kPictureSize - target.w) / 2;
  target.y = (kPictureSize - target.h) / 2;
  if (SDL_SoftStretchLinear(premultiplied.get(), nullptr, picture.get(), &target) != 0) {
    throw std::runtime_error("scaling " + hexCodePoints + ": " + SDL_GetError());
  }
  unpremultiply(picture.get());
  if (IMG_SavePNG(picture.get(), outputPath.c_str()) != 0) {
    throw std::runtime_error("writing " + outputPath + ": " + IMG_GetError());
  }
}

void renderList(const std::string& fontPath, const std::string& listPath) {
  if (TTF_Init() != 0) {
    throw std::runtime_error(std::string("starting the font renderer: ") + TTF_GetError());
  }
  TTF_Font* font = TTF_OpenFont(fontPath.c_str(), kStrikeSize);
  if (font == nullptr) {
    throw std::runtime_error("opening " + fontPath + ": " + TTF_GetError());
  }
  std::ifstream list(listPath);
  if (!list) {
    throw std::runtime_error("cannot read " + listPath);
  }
  std::string line;
  while (std::getline(list, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) {
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation): made once, as the throw ends the loop
      throw std::runtime_error(listPath + ": line without a tab: " + line);
    }
    renderPicture(font, line.substr(0, tab), line.substr(tab + 1));
  }
  TTF_CloseFont(font);
  TTF_Quit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bubblequiz-emoji FONT LIST\n";
    return 2;
  }
  try {
    renderList(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "bubblequiz-emoji: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
