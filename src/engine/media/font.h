// The game's font through SDL_ttf, for the renderer only: it measures lines for the text layout and draws
// laid-out text in white on transparent pixels, which drawing then tints. An outlined label is drawn twice:
// a ring, its letters spread by the outline's width in every direction (drawn first), and its letters as
// they are, on top. The ring is made from the letters themselves, so that it lies under every pixel of them.
#pragma once

#include "engine/media/label.h"
#include "engine/media/text_layout.h"

#include <filesystem>
#include <memory>

struct SDL_Surface;
struct _TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name for TTF_Font

namespace engine {

using SurfacePtr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

class Font : public TextMeasure {
 public:
  // Throws PlatformError when the font library does not start or the file does not open.
  explicit Font(const std::filesystem::path& file);
  ~Font() override;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int width(std::string_view line, int pixels) override;
  int lineSkip(int pixels) override;
  int lineHeight(int pixels) override;

  // The layout's lines, each aligned within the widest, `margin` pixels in from every side of the block.
  SurfacePtr draw(const TextLayout& layout, HorizontalAlign align, int margin);
  // The letters of a block drawn by `draw`, spread by `width` pixels all round (at most its margin).
  static SurfacePtr ringAround(SDL_Surface& letters, int width);

 private:
  void useSize(int pixels);

  _TTF_Font* font_ = nullptr;
  int pixels_ = 0;
};

}  // namespace engine
