// The game's font through SDL_ttf, for the renderer only: it measures lines for the text layout and draws
// laid-out text in the label's colour on transparent pixels. Letters the game's font lacks (another script,
// an emoji) come from the first fallback font that has them, and each line is drawn as its runs
// (text_runs.h): one font and one direction each, shaped by HarfBuzz through SDL_ttf, so that Arabic joins
// and Hebrew and Arabic read from the right. A colour emoji keeps its colours; a font of bitmaps at one
// size (Noto Color Emoji) is scaled to the line. An outlined label is drawn twice: a ring, its letters spread
// by the outline's width in every direction (drawn first), and its letters as they are, on top. The ring is
// made from the letters themselves, so that it lies under every pixel of them.
//
// A fallback that is not there at the start but can be fetched (the browser's emoji font) is asked for the
// first time a text has a letter beyond ASCII that no open font has; it takes its place in the order once it
// has come, and texts laid out before then must be laid out again.
#pragma once

#include "engine/io/files_on_demand.h"
#include "engine/media/label.h"
#include "engine/media/text_layout.h"
#include "engine/media/text_runs.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

struct SDL_Surface;
struct _TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name for TTF_Font

namespace engine {

using SurfacePtr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

class Font : public TextMeasure {
 public:
  // Throws PlatformError when the font library does not start or the game's font does not open; a fallback
  // that does not open is left out, with a line in the log, unless `onDemand` holds it back.
  explicit Font(const std::filesystem::path& file, const std::vector<std::filesystem::path>& fallbacks = {},
                FilesOnDemand* onDemand = nullptr);
  ~Font() override;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int width(std::string_view line, int pixels) override;
  int lineSkip(int pixels) override;
  int lineHeight(int pixels) override;

  // The layout's lines in the letters' colour, each aligned within the widest, `margin` pixels in from every
  // side of the block.
  SurfacePtr draw(const TextLayout& layout, HorizontalAlign align, int margin, Color letters = {});
  // The letters of a block drawn by `draw`, spread by `width` pixels all round (at most its margin).
  static SurfacePtr ringAround(SDL_Surface& letters, int width);
  // Whether one of the fonts has a glyph for the character; one that none has shows as the game font's box.
  bool covers(char32_t character) const;
  // Opens the fallbacks asked for that have come since; returns whether one did, so that every text is laid
  // out again.
  bool openArrivedFallbacks();

 private:
  struct Face {
    _TTF_Font* font;
    bool oneSize;       // bitmaps at one size, scaled to the line when drawn
    std::size_t place;  // in the order the fonts are tried: 0 the game's own, then the fallbacks
  };
  struct AwaitedFallback {
    std::filesystem::path file;
    std::size_t place;
    bool asked = false;
  };
  void addFace(_TTF_Font* font, std::size_t place);
  void askForAwaitedFallbacks(std::string_view line);
  void useSize(int pixels);
  std::vector<TextRun> runsOf(std::string_view line);
  // Sets the face's direction and script for shaping the run; returns how much its bitmaps are scaled.
  double prepare(const TextRun& run);
  int runWidth(const TextRun& run);
  SurfacePtr drawRun(const TextRun& run, Color letters);

  std::vector<Face> faces_;  // in their order
  std::vector<AwaitedFallback> awaited_;
  FilesOnDemand* onDemand_;
  int pixels_ = 0;
};

}  // namespace engine
