// Renders the game's SVG icon as PNG pictures of the sizes desktops look for. Used at build time only.
//
//     bubblequiz-icon SVG OUTPUT_FOLDER SIZE...     writes OUTPUT_FOLDER/SIZExSIZE.png for each size

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The drawing is rasterised at each size from its paths, not scaled from one bitmap, so small icons stay
// sharp.
void render(const std::string& svg, int size, const std::filesystem::path& output) {
  SDL_RWops* source = SDL_RWFromFile(svg.c_str(), "rb");
  if (source == nullptr) throw std::runtime_error(svg + ": " + SDL_GetError());
  Surface drawn(IMG_LoadSizedSVG_RW(source, size, size));
  SDL_RWclose(source);
  if (!drawn) throw std::runtime_error(svg + ": " + IMG_GetError());
  if (drawn->w != size || drawn->h != size)
    throw std::runtime_error(svg + ": came out " + std::to_string(drawn->w) + "x" + std::to_string(drawn->h) + " for " +
                             std::to_string(size) + ", the drawing must be square");
  if (IMG_SavePNG(drawn.get(), output.string().c_str()) != 0)
    throw std::runtime_error(output.string() + ": " + IMG_GetError());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: bubblequiz-icon SVG OUTPUT_FOLDER SIZE...\n";
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    for (int i = 3; i < argc; ++i) {
      const int size = std::stoi(argv[i]);
      render(argv[1], size, folder / (std::to_string(size) + "x" + std::to_string(size) + ".png"));
    }
  } catch (const std::exception& error) {
    std::cerr << "bubblequiz-icon: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
