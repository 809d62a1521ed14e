// What only a browser does with its page: leaving for another page in the same tab, the browser's back
// gesture as the back key, frames on the page's animation frames, the scene that shows, and the few queries
// a test of the page may make (browser.js wraps them as window.engineTestHook).
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/scene/layout.h"
#include "engine/scene/runtime.h"
#include "engine/script/script.h"

#include <SDL.h>
#include <emscripten.h>

#include <iostream>
#include <string>

namespace engine {
namespace {

std::unique_ptr<Runtime> pageRuntime;

// For measuring the page: a performance mark when the first frame was drawn, and how long the game took
// over each of the last minute's frames (Module.frameMilliseconds, which a measurement may empty).
void noteFrameTime(double milliseconds) {
  static bool firstDrawn = false;
  if (!firstDrawn) {
    // The formatter reads JavaScript as C++ (and would split its => and ===), so it leaves these blocks be.
    // clang-format off
    EM_ASM({ performance.mark("first-frame"); });
    // clang-format on
    firstDrawn = true;
  }
  // clang-format off
  EM_ASM(
      {
        const times = Module.frameMilliseconds || (Module.frameMilliseconds = []);
        times.push($0);
        if (times.length > 3600) times.shift();
      },
      milliseconds);
  // clang-format on
}

// The page hears which scene shows (Module.sceneShown), for what only it can do about one: the game's page
// keeps the screen on through some and asks for lasting storage after others.
void tellThePageTheScene() {
  static int told = -1;
  const int scene = pageRuntime->sceneIndex();
  if (scene == told) return;
  told = scene;
  // clang-format off
  EM_ASM({ if (Module.sceneShown) Module.sceneShown($0); }, scene);
  // clang-format on
}

// A page checks each of the game's layouts when it first loads rather than all at start: a broken one
// stops the game in the frame that loads it, with the message a desktop's start gives.
bool runFrameOrStop() {
  try {
    return pageRuntime->runFrame();
  } catch (const LayoutError& e) {
    std::cerr << pageRuntime->options().game.name << ": broken layout: " << e.what() << "\n";
    return false;
  }
}

void runPageFrame() {
  const double began = emscripten_get_now();
  const bool goOn = runFrameOrStop();
  noteFrameTime(emscripten_get_now() - began);
  tellThePageTheScene();
  if (!goOn) emscripten_cancel_main_loop();
}

// The page keeps one history entry of its own above where it was opened: the back gesture takes the page
// back to it, which is heard here, and the entry is put back for the next time.
void listenForTheBackGesture() {
  // clang-format off
  EM_ASM({
    history.pushState({game : true}, "");
    window.addEventListener('popstate', function() {
      history.pushState({game : true}, "");
      _engine_browser_back();
    });
  });
  // clang-format on
}

// Answers handed to JavaScript stay valid until the next query.
const char* answer(const std::optional<std::string>& text) {
  static std::string kept;
  if (!text) return nullptr;
  kept = *text;
  return kept.c_str();
}

}  // namespace

void openUrlOnDevice(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    log().warn("not opening \"" + url + "\": only web pages are opened");
    return;
  }
  // clang-format off
  EM_ASM({ window.location.assign(UTF8ToString($0)); }, url.c_str());
  // clang-format on
}

// The page may give the canvas element the game's own shape (Module.canvasShaped), so that what lies
// around it is the page's and nothing of the game is drawn or tapped there.
void tellThePageTheCanvasShape(Vec2 canvasSize) {
  // clang-format off
  EM_ASM({ if (Module.canvasShaped) Module.canvasShaped($0, $1); }, canvasSize.x, canvasSize.y);
  // clang-format on
}

void runWindowed(std::unique_ptr<Runtime> runtime) {
  pageRuntime = std::move(runtime);
  tellThePageTheCanvasShape(pageRuntime->options().game.canvasSize);
  listenForTheBackGesture();
  emscripten_set_main_loop(runPageFrame, 0, false);
}

}  // namespace engine

extern "C" {

// The back gesture reaches the window as the system back button does on a phone.
EMSCRIPTEN_KEEPALIVE void engine_browser_back() {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = SDLK_AC_BACK;
  SDL_PushEvent(&event);
}

EMSCRIPTEN_KEEPALIVE const char* engine_test_property(const char* selector, const char* property) {
  engine::Runtime& runtime = engine::runtime();
  engine::Object* object = std::string(selector) == "-" ? nullptr : engine::selectObject(runtime.scene(), selector);
  return engine::answer(engine::readProperty(runtime, object, property));
}

EMSCRIPTEN_KEEPALIVE const char* engine_test_dump(const char* selector) {
  engine::Runtime& runtime = engine::runtime();
  engine::Object* object = engine::selectObject(runtime.scene(), selector);
  return engine::answer(object ? std::optional(engine::dumpJson(*object)) : std::nullopt);
}

EMSCRIPTEN_KEEPALIVE int engine_test_canvas_width() {
  return static_cast<int>(engine::runtime().options().game.canvasSize.x);
}

EMSCRIPTEN_KEEPALIVE int engine_test_canvas_height() {
  return static_cast<int>(engine::runtime().options().game.canvasSize.y);
}

}  // extern "C"
