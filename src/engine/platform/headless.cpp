/*
 * Draws scenes with a software renderer into a surface in memory. Drawing a frame normally just
 * remembers the scene; reading a screenshot, a pixel or a text layout first draws what is pending.
 * The remembered scene is a plain pointer, so it must still be alive at that read.
 */
#include "engine/platform/headless.h"

#include "engine/core/platform_error.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>

namespace engine {

HeadlessPresenter::HeadlessPresenter(const GameFacts& game)
    : HeadlessPresenter(game, static_cast<int>(game.canvasSize.x / 2), static_cast<int>(game.canvasSize.y / 2)) {}

HeadlessPresenter::HeadlessPresenter(const GameFacts& game, int width, int height) : width_(width), height_(height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  target_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
  if (!target_) {
    SDL_FreeSurface(surface_);
    throw PlatformError(std::string("no off-screen surface to draw on: ") + SDL_GetError());
  }
  // The destructor does not run when a constructor throws, so the SDL handles are released by hand
  // before the error goes on.
  try {
    renderer_ = std::make_unique<Renderer>(target_, game, true, SDL_PIXELFORMAT_RGBA32);
  } catch (...) {
    SDL_DestroyRenderer(target_);
    SDL_FreeSurface(surface_);
    throw;
  }
}

HeadlessPresenter::~HeadlessPresenter() {
  // The renderer draws through target_, which draws into surface_, so they go in that order.
  renderer_.reset();
  SDL_DestroyRenderer(target_);
  SDL_FreeSurface(surface_);
}

void HeadlessPresenter::draw(Object& scene) {
  pending_ = &scene;
  // As a window would: the frame is painted where it changed, with the pictures decoded so far.
  if (drawEveryFrame_ && renderer_->draw(scene, Renderer::Wait::ForNothing)) SDL_RenderPresent(target_);
}

void HeadlessPresenter::drawPending() {
  if (pending_ && renderer_->draw(*pending_, Renderer::Wait::ForEveryPicture)) SDL_RenderPresent(target_);
  // Cleared so that further reads of the same frame do not draw it again.
  pending_ = nullptr;
}

bool HeadlessPresenter::screenshot(const std::filesystem::path& file) {
  drawPending();
  return IMG_SavePNG(surface_, file.string().c_str()) == 0;
}

HeadlessPresenter::Pixel HeadlessPresenter::pixel(int x, int y) {
  drawPending();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  // Rows are pitch bytes apart and pixels 4 bytes: with a pitch of 400, pixel (3, 2) starts at
  // byte 812.
  Uint32 value = *reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(surface_->pixels) +
                                                  static_cast<std::ptrdiff_t>(y * surface_->pitch + x * 4));
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_GetRGBA(value, surface_->format, &r, &g, &b, &a);
  return {r, g, b, a};
}

const TextLayout* HeadlessPresenter::textLayout(const Label& label) {
  drawPending();
  return renderer_->laidOut(label);
}

}  // namespace engine
