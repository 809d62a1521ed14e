// The runtime: the services every screen uses and the frame that drives them.
//
// One frame, in this order (the screens rely on it):
//   1. input: pointer hooks (down, up, click, exit), then for each press of the back key since the last
//      frame: `closeOnBack` from the last live behaviour in tree order back to the first, until one closes
//      something, else every live behaviour's `onBack`, in tree order;
//   2. as many fixed ticks as are due; each runs every live behaviour's fixedTick in tree order, then each
//      system's fixed step (the physics step, then contact hooks);
//   3. every live behaviour's frame hook, in tree order;
//   4. due sequences resume, in tree order;
//   5. systems advance (animations);
//   6. deferred destroys are carried out, then a pending scene change, once the stored settings' writes
//      have landed (a simulated clock waits for them; a window or a browser changes the scene at a later
//      frame) and the files the new scene draws at once are here (a browser's page fetches some on demand);
//   7. the frame is drawn.
// Before each pass of 2 and 3, behaviours not yet loaded get onLoad and those not yet started get onStart.
// Objects created during a pass get their hooks from the next pass on.
//
// A headless run's simulated clock runs as fast as the machine allows, except while a web request is in
// flight: then it runs no faster than the wall clock, so that a server that answers after one real second
// answers after one simulated second too, as it would on a device.
#pragma once

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/io/app.h"
#include "engine/io/files.h"
#include "engine/io/settings.h"
#include "engine/io/web.h"
#include "engine/scene/component.h"
#include "engine/scene/input.h"
#include "engine/scene/object.h"
#include "engine/scene/resources.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class Layout;

// Something that takes part in every frame beside the behaviours: physics, animation, sound, drawing.
class System {
 public:
  virtual ~System() = default;
  virtual void fixedStep(Object& /*scene*/, double /*dt*/) {}
  virtual void advance(Object& /*scene*/, double /*dt*/) {}
  // Called when a scene's objects are about to be freed.
  virtual void sceneUnloading(Object& /*scene*/) {}
};

// What the game keeps for the whole run, past every scene (its session). The runtime owns it.
class Service {
 public:
  virtual ~Service() = default;
};

// The window or the off-screen surface: reads device input and draws the scene.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Turns window events into input; returns false when the window was closed.
  virtual bool pollEvents(Input&) { return true; }
  virtual void draw(Object& /*scene*/) {}
  // Starts what drawing the scene will need (its pictures), so that its first frame waits less for it.
  virtual void prepare(Object& /*scene*/) {}
  // Writes a PNG of what is shown; false when this presenter cannot.
  virtual bool screenshot(const std::filesystem::path&) { return false; }
  // Between frames of a run that follows the wall clock: waits until the next frame is due.
  virtual void waitForNextFrame() {}
  // Wall-clock seconds since start, for the real-time clock.
  virtual double wallSeconds() const { return 0; }
};

// What the engine is told of the game it runs, rather than knowing it.
struct GameFacts {
  std::string name;                // the window's title, the log's prefix and the web's user agent
  Vec2 canvasSize{1, 1};           // the canvas the layouts are made for, in canvas units
  std::filesystem::path fontFile;  // the labels' font
  std::string appId;               // the desktop's name for the game: the window's class ("" for SDL's)
  std::string icon;                // the window's icon, a picture resource ("" for none)
  std::string buttonClick;         // the sound resource of a button's press, in the effects ("" for none)
  // Fonts for the letters the labels' font lacks (other scripts, emoji), tried in order.
  std::vector<std::filesystem::path> fallbackFontFiles;
};

struct RuntimeOptions {
  GameFacts game;
  bool headless = true;
  bool fullscreen = false;  // a window that starts fullscreen
  std::filesystem::path dataDir;
  std::vector<std::filesystem::path> resourceRoots;  // searched in order
  std::filesystem::path layoutDir;
  std::vector<std::string> sceneLayouts;  // scene index -> layout name under layoutDir/scenes
  WebSettings web;
  AppOptions app;
  std::uint32_t seed = 1;
  // The run was given its number (a test's, a developer's): the shuffles start from it instead of the
  // clock's second, so that the run repeats itself.
  bool seedFixed = false;
};

class Runtime {
 public:
  // The new runtime becomes the process's runtime() until it is destroyed.
  explicit Runtime(RuntimeOptions options);
  ~Runtime();
  Runtime(const Runtime&) = delete;

  Clock& clock() { return clock_; }
  Resources& resources() { return resources_; }
  Files& files() { return files_; }
  Settings& settings() { return settings_; }
  Web& web() { return web_; }
  Random& random() { return random_; }
  App& app() { return app_; }
  Input& input() { return input_; }
  const RuntimeOptions& options() const { return options_; }

  void addService(std::unique_ptr<Service> service);
  // The service of this type; throws std::logic_error when there is none.
  template <class T>
  T& service() const {
    for (auto& s : services_)
      if (auto* t = dynamic_cast<T*>(s.get())) return *t;
    throw std::logic_error("the runtime has no such service");
  }

  void addSystem(std::unique_ptr<System> system);
  template <class T>
  T* system() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  void setPresenter(std::unique_ptr<Presenter> presenter);
  Presenter* presenter() const { return presenter_.get(); }

  // Scenes. loadScene takes effect at the end of the frame (or at once before the first frame), and not
  // before the files it needs are here (engine/io/files_on_demand.h); they are asked for now.
  void loadScene(int index, std::vector<std::filesystem::path> needs = {});
  int sceneIndex() const { return sceneIndex_; }
  Object& scene() { return *scene_; }

  // Makes a deep copy of a template under `parent`; its objects' onLoad hooks have run when it returns.
  Object& instantiate(const Layout& layout, Object& parent);

  // Runs one frame. Returns false once the game should end (quit, or the window was closed).
  bool runFrame();
  bool quitRequested() const { return app_.quitRequested(); }

 private:
  void loadPendingScene();
  bool storedForNextScene();
  void dispatchInput();
  void runFixedTicks();
  void runFrameHooks();
  void resumeSequences();
  void prepareBehaviours(const std::vector<Behaviour*>& behaviours);
  void keepPaceWithTheNetwork();
  std::vector<Behaviour*> behavioursInTreeOrder();

  RuntimeOptions options_;
  Clock clock_;
  Files files_;
  Settings settings_;
  Web web_;
  Random random_;
  App app_;
  Input input_;
  Resources resources_;
  std::vector<std::unique_ptr<Service>> services_;
  std::vector<std::unique_ptr<System>> systems_;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<Object> scene_;
  int sceneIndex_ = -1;
  std::optional<int> pendingScene_;
  std::vector<std::filesystem::path> pendingSceneNeeds_;
  Runtime* previous_ = nullptr;
  // Where the simulated clock and the wall clock were last in step (see keepPaceWithTheNetwork); none
  // before the first frame, so that a request made before it is paced from that frame on.
  double paceSimulated_ = 0;
  std::optional<std::chrono::steady_clock::time_point> paceWall_;
};

// The process's runtime; the game's behaviours reach every service through it.
Runtime& runtime();

}  // namespace engine
