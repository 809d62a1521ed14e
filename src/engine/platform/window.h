// The desktop window: a portrait, resizable, high-DPI window that letterboxes the canvas at any size, with
// the game's icon and class (the desktop entry's StartupWMClass). Mouse and touch become pointer events in
// canvas units, Escape and the system back button the back key; a drag that starts on a scroll view
// scrolls it instead of clicking.
//
// With a graphics card the window draws through it and presents in step with the display (vsync). Without
// one it draws with SDL's own software renderer, which keeps its pixels, so a frame is painted only where it
// changed; the OpenGL stack would only emulate a card on the processor, at the cost of tens of megabytes
// and a busier processor. Frames that the display does not pace wait for their turn, 60 a second.
#pragma once

#include "engine/media/picture.h"
#include "engine/platform/renderer.h"
#include "engine/scene/object.h"
#include "engine/scene/runtime.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

class WindowPresenter : public Presenter {
 public:
  // Throws PlatformError when there is no display or the font does not open. The window starts as large as
  // the canvas's shape allows in the display's usable area (without the desktop's panels), centred there,
  // or fullscreen; F11 switches between the two.
  WindowPresenter(const GameFacts& game, bool fullscreen, const PictureRef& icon);
  ~WindowPresenter() override;

  bool pollEvents(Input& input) override;
  void draw(Object& scene) override;
  void prepare(Object& scene) override;
  void waitForNextFrame() override;
  // Draws the scene once more and reads the window's pixels before they are shown.
  bool screenshot(const std::filesystem::path& file) override;
  double wallSeconds() const override;

 private:
  int fingerPointer(std::int64_t finger, bool lifted);
  void fitIntoUsableArea();
  void switchFullscreen();

  Vec2 canvasSize_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* target_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  ObjectRef shown_;
  std::map<std::int64_t, int> fingers_;
  std::uint64_t startCounter_ = 0;
  bool vsync_ = false;
  bool presented_ = false;  // the last frame was presented (and, with vsync, waited for the display)
  std::chrono::steady_clock::time_point frameBegan_;
};

// Opens a web page (http, https) or a store page (market, itms-apps) with the desktop's browser or store;
// in a browser the page goes on to the web page, in the same tab, which it never closes.
void openUrlOnDevice(const std::string& url);

}  // namespace engine
