// The headless presenter: draws into an off-screen surface of half the canvas's size (or of any size, as a
// window of that shape would letterbox the canvas) with SDL's software renderer, so a scripted run's
// screenshot shows exactly what the window would. It needs no display. Nobody looks at a
// headless frame unless it is read, so the frame is drawn when a screenshot or a pixel asks for it, whole,
// each picture decoded at its size (or every frame, for measuring the drawing, as the window draws it).
#pragma once

#include "engine/platform/renderer.h"
#include "engine/scene/runtime.h"

#include <filesystem>
#include <memory>

struct SDL_Surface;

namespace engine {

class HeadlessPresenter : public Presenter {
 public:
  // Throws PlatformError when the font does not open.
  explicit HeadlessPresenter(const GameFacts& game);
  HeadlessPresenter(const GameFacts& game, int width, int height);
  ~HeadlessPresenter() override;

  void draw(Object& scene) override;
  bool screenshot(const std::filesystem::path& file) override;
  void setDrawEveryFrame(bool every) { drawEveryFrame_ = every; }

  // The last frame's pixels, for tests: red, green, blue, alpha at a pixel of the surface.
  struct Pixel {
    int r, g, b, a;
  };
  Pixel pixel(int x, int y);
  const Viewport& viewport() const { return renderer_->viewport(); }
  // How the last frame set the label's text in lines, for tests; null when it was not drawn.
  const TextLayout* textLayout(const Label& label);
  // How many times a text has been set in lines so far, for tests: labels that show what they showed
  // before, or what another label shows, are not set again.
  long long textsSet() const { return renderer_->textsSet(); }

 private:
  SDL_Surface* surface_ = nullptr;
  int width_, height_;
  SDL_Renderer* target_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  void drawPending();
  Object* pending_ = nullptr;  // the scene whose latest frame is not drawn whole yet
  bool drawEveryFrame_ = false;
};

}  // namespace engine
