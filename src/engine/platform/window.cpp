#include "engine/platform/window.h"

#include "engine/core/log.h"
#include "engine/core/platform_error.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace engine {
namespace {

constexpr std::chrono::nanoseconds kFrame{1'000'000'000 / 60};

// Whether the machine has a graphics card a renderer can use: on Linux, a render node of the kernel's
// graphics drivers. Elsewhere there always is one.
bool hasGraphicsCard() {
#if defined(__linux__) && !defined(__ANDROID__)
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
#else
  return true;
#endif
}

// The texture format whose copies onto the window need no conversion.
std::uint32_t textureFormatFor(SDL_Window* window) {
  int bits = 0;
  Uint32 red = 0, green = 0, blue = 0, alpha = 0;
  SDL_PixelFormatEnumToMasks(SDL_GetWindowPixelFormat(window), &bits, &red, &green, &blue, &alpha);
  return red == 0x000000ff ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
}

// The largest rectangle of the canvas's shape that fits `area`, centred in it.
SDL_Rect fitted(const SDL_Rect& area, Vec2 canvas) {
  float scale = std::min(static_cast<float>(area.w) / canvas.x, static_cast<float>(area.h) / canvas.y);
  int width = std::max(1, static_cast<int>(canvas.x * scale));
  int height = std::max(1, static_cast<int>(canvas.y * scale));
  return {area.x + (area.w - width) / 2, area.y + (area.h - height) / 2, width, height};
}

SDL_Rect startingPlace(Vec2 canvas) {
#ifdef __EMSCRIPTEN__
  // The page's canvas: the browser's "display" is the whole screen, which the page does not have.
  constexpr float kPageScale = 0.45f;
  return {0, 0, static_cast<int>(canvas.x * kPageScale), static_cast<int>(canvas.y * kPageScale)};
#else
  SDL_Rect usable{0, 0, static_cast<int>(canvas.x / 2), static_cast<int>(canvas.y / 2)};
  SDL_GetDisplayUsableBounds(0, &usable);
  return fitted(usable, canvas);
#endif
}

void setIcon(SDL_Window* window, const PictureRef& icon) {
  constexpr int kIconSize = 256;
  if (!icon) return;
  Pixels pixels = icon->pixelsAt(kIconSize, kIconSize);
  if (pixels.empty()) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.rgba.data(), pixels.width, pixels.height, 32,
                                                            pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

WindowPresenter::WindowPresenter(const GameFacts& game, bool fullscreen, const PictureRef& icon)
    : canvasSize_(game.canvasSize) {
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The class the desktop matches with the desktop entry (X11's WM_CLASS, Wayland's app id); one the user
  // set in the environment stays.
  if (!game.appId.empty()) {
    setenv("SDL_VIDEO_X11_WMCLASS", game.appId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", game.appId.c_str(), 0);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw PlatformError(std::string("no window can be opened: ") + SDL_GetError());
  SDL_Rect place = startingPlace(game.canvasSize);
  window_ = SDL_CreateWindow(
      game.name.c_str(), place.x, place.y, place.w, place.h,
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (window_) {
    setIcon(window_, icon);
    if (!fullscreen) fitIntoUsableArea();
  }
  bool card = hasGraphicsCard();
  // SDL would otherwise start OpenGL to see whether to use it for the software renderer's window surface.
  if (!card) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (window_)
    target_ = SDL_CreateRenderer(window_, -1,
                                 card ? SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC : SDL_RENDERER_SOFTWARE);
  if (window_ && !target_ && card) target_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  try {
    if (!target_) throw PlatformError(std::string("no window can be opened: ") + SDL_GetError());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(target_, &info);
    bool software = info.flags & SDL_RENDERER_SOFTWARE;
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) && !software;  // SDL's software renderer claims it, idly
    renderer_ = std::make_unique<Renderer>(
        target_, game, software, software ? textureFormatFor(window_) : std::uint32_t{SDL_PIXELFORMAT_ARGB8888});
  } catch (...) {
    if (target_) SDL_DestroyRenderer(target_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw;
  }
  startCounter_ = SDL_GetPerformanceCounter();
  frameBegan_ = std::chrono::steady_clock::now();
}

WindowPresenter::~WindowPresenter() {
  renderer_.reset();
  SDL_DestroyRenderer(target_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// The window's frame (its title bar) takes room of the usable area too, once the desktop has drawn it.
void WindowPresenter::fitIntoUsableArea() {
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_Rect usable;
  int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 || top + left + bottom + right == 0 ||
      SDL_GetDisplayUsableBounds(display, &usable) != 0)
    return;
  SDL_Rect inside{usable.x + left, usable.y + top, usable.w - left - right, usable.h - top - bottom};
  SDL_Rect place = fitted(inside, canvasSize_);
  SDL_SetWindowSize(window_, place.w, place.h);
  SDL_SetWindowPosition(window_, place.x, place.y);
}

void WindowPresenter::switchFullscreen() {
  bool fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  renderer_->repaintAll();
}

double WindowPresenter::wallSeconds() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - startCounter_) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

bool WindowPresenter::pollEvents(Input& input) {
  int windowWidth = 1, windowHeight = 1, pixelWidth = 1, pixelHeight = 1;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(target_, &pixelWidth, &pixelHeight);
  // Mouse positions are in window points; on a high-DPI screen a point is several pixels.
  Vec2 pointScale{static_cast<float>(pixelWidth) / static_cast<float>(std::max(windowWidth, 1)),
                  static_cast<float>(pixelHeight) / static_cast<float>(std::max(windowHeight, 1))};
  // The canvas as the next frame will draw it, which is how the child saw it: the window may have changed.
  Viewport view = Viewport::fit(pixelWidth, pixelHeight, canvasSize_);
  auto mouseAt = [&](int x, int y) {
    return view.pixelsToCanvas({static_cast<float>(x) * pointScale.x, static_cast<float>(y) * pointScale.y});
  };
  auto fingerAt = [&](float x, float y) {
    return view.pixelsToCanvas({x * static_cast<float>(pixelWidth), y * static_cast<float>(pixelHeight)});
  };

  for (SDL_Event e; SDL_PollEvent(&e);) {
    switch (e.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) renderer_->repaintAll();
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) input.pressBack();
        if (e.key.keysym.sym == SDLK_F11) switchFullscreen();
        break;
      // Touches arrive twice, as fingers and as a pretend mouse: the fingers are the ones we keep.
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          input.queuePointer(e.type == SDL_MOUSEBUTTONDOWN ? Input::PointerAction::Down : Input::PointerAction::Up,
                             mouseAt(e.button.x, e.button.y), 0);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
          input.queuePointer(Input::PointerAction::Move, mouseAt(e.motion.x, e.motion.y), 0);
        break;
      case SDL_FINGERDOWN:
        input.queuePointer(Input::PointerAction::Down, fingerAt(e.tfinger.x, e.tfinger.y),
                           fingerPointer(e.tfinger.fingerId, false));
        break;
      case SDL_FINGERMOTION:
        input.queuePointer(Input::PointerAction::Move, fingerAt(e.tfinger.x, e.tfinger.y),
                           fingerPointer(e.tfinger.fingerId, false));
        break;
      case SDL_FINGERUP:
        input.queuePointer(Input::PointerAction::Up, fingerAt(e.tfinger.x, e.tfinger.y),
                           fingerPointer(e.tfinger.fingerId, true));
        break;
      default:
        break;
    }
  }
  return true;
}

// Fingers get pointer numbers from 1 up while they touch; the mouse is pointer 0.
int WindowPresenter::fingerPointer(std::int64_t finger, bool lifted) {
  auto it = fingers_.find(finger);
  int id = 0;
  if (it != fingers_.end()) {
    id = it->second;
  } else {
    for (id = 1; std::any_of(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.second == id; });) ++id;
    fingers_[finger] = id;
  }
  if (lifted) fingers_.erase(finger);
  return id;
}

void WindowPresenter::draw(Object& scene) {
  shown_ = ObjectRef(&scene);
  presented_ = renderer_->draw(scene, Renderer::Wait::ForNothing);
  if (presented_) SDL_RenderPresent(target_);
}

void WindowPresenter::prepare(Object& scene) { renderer_->prepare(scene); }

void WindowPresenter::waitForNextFrame() {
  // A frame presented with vsync waited for the display, unless the driver does not honour it (it came back
  // within half a frame); any other frame waits here. A late frame does not make the next ones hurry.
  auto now = std::chrono::steady_clock::now();
  bool pacedByDisplay = presented_ && vsync_ && now - frameBegan_ >= kFrame / 2;
  if (!pacedByDisplay) std::this_thread::sleep_until(frameBegan_ + kFrame);
  frameBegan_ = std::chrono::steady_clock::now();
}

bool WindowPresenter::screenshot(const std::filesystem::path& file) {
  Object* scene = shown_.get();
  if (!scene) return false;
  renderer_->repaintAll();
  renderer_->draw(*scene, Renderer::Wait::ForEveryPicture);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(target_, &width, &height);
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  bool written = pixels &&
                 SDL_RenderReadPixels(target_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels->pixels, pixels->pitch) == 0 &&
                 IMG_SavePNG(pixels, file.string().c_str()) == 0;
  SDL_FreeSurface(pixels);
  SDL_RenderPresent(target_);
  return written;
}

}  // namespace engine
