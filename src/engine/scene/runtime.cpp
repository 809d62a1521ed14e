#include "engine/scene/runtime.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/io/files_on_demand.h"
#include "engine/scene/layout.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace engine {
namespace {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the running game, which runtime() gives
Runtime* current = nullptr;

void forEachBehaviour(Object& root, const std::function<void(Behaviour&)>& visit) {
  root.forEachInTree([&](Object& o) {
    for (auto& c : o.components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) visit(*b);
  });
}

// The log names the game from its first line on: the data folder and the stored settings may have
// something to say before the rest of the runtime is made.
RuntimeOptions namingTheLog(RuntimeOptions options) {
  log().setName(options.game.name);
  return options;
}

WebSettings webSettingsOf(const RuntimeOptions& options) {
  WebSettings settings = options.web;
  settings.userAgent = options.game.name;
  return settings;
}

}  // namespace

Runtime& runtime() {
  if (!current) throw std::logic_error("no runtime has been made");
  return *current;
}

Runtime::Runtime(RuntimeOptions options)
    : options_(namingTheLog(std::move(options))),
      clock_(options_.headless),
      files_(options_.dataDir),
      settings_(files_.persistentDataPath() / "settings.txt"),
      web_(webSettingsOf(options_)),
      random_(options_.seed),
      app_(options_.app),
      input_(options_.game.canvasSize),
      resources_(options_.resourceRoots, options_.layoutDir),
      presenter_(std::make_unique<Presenter>()),
      previous_(current) {
  current = this;
  trace().setTimeSource([this] { return clock_.time(); });
}

Runtime::~Runtime() {
  if (scene_)
    for (auto& s : systems_) s->sceneUnloading(*scene_);
  scene_.reset();
  trace().setTimeSource(nullptr);
  current = previous_;
}

void Runtime::addService(std::unique_ptr<Service> service) { services_.push_back(std::move(service)); }

void Runtime::addSystem(std::unique_ptr<System> system) { systems_.push_back(std::move(system)); }

void Runtime::setPresenter(std::unique_ptr<Presenter> presenter) {
  presenter_ = presenter ? std::move(presenter) : std::make_unique<Presenter>();
}

void Runtime::loadScene(int index, std::vector<std::filesystem::path> needs) {
  if (index < 0 || index >= static_cast<int>(options_.sceneLayouts.size()))
    throw std::out_of_range("no scene " + std::to_string(index));
  platformFilesOnDemand().askFor(needs);
  pendingScene_ = index;
  pendingSceneNeeds_ = std::move(needs);
  if (scene_) return;
  loadPendingScene();
  // The first scene's pictures start decoding now, while its first frame's hooks run.
  presenter_->prepare(*scene_);
}

void Runtime::loadPendingScene() {
  int index = *pendingScene_;
  pendingScene_.reset();
  const Layout& layout = resources_.sceneLayout(options_.sceneLayouts.at(index));
  if (scene_) {
    for (auto& s : systems_) s->sceneUnloading(*scene_);
    scene_.reset();  // every object of the old scene goes, and its sequences with it
  }
  scene_ = layout.build(resources_);
  sceneIndex_ = index;
  trace().event("scene", {{"index", index}, {"name", options_.sceneLayouts.at(index)}});
  forEachBehaviour(*scene_, [](Behaviour& b) {
    if (b.live() && !b.loaded) {
      b.loaded = true;
      b.onLoad();
    }
  });
}

Object& Runtime::instantiate(const Layout& layout, Object& parent) {
  Object& made = parent.addChild(layout.build(resources_));
  if (made.root() == scene_.get())
    forEachBehaviour(made, [](Behaviour& b) {
      if (b.live() && !b.loaded) {
        b.loaded = true;
        b.onLoad();
      }
    });
  return made;
}

std::vector<Behaviour*> Runtime::behavioursInTreeOrder() {
  std::vector<Behaviour*> list;
  forEachBehaviour(*scene_, [&](Behaviour& b) { list.push_back(&b); });
  return list;
}

void Runtime::prepareBehaviours(const std::vector<Behaviour*>& behaviours) {
  for (Behaviour* b : behaviours)
    if (b->live() && !b->loaded) {
      b->loaded = true;
      b->onLoad();
    }
  for (Behaviour* b : behaviours)
    if (b->live() && !b->started) {
      b->started = true;
      b->onStart();
    }
}

void Runtime::dispatchInput() {
  input_.dispatch(*scene_);
  for (int presses = input_.takeBackPresses(); presses > 0; --presses) {
    auto behaviours = behavioursInTreeOrder();
    prepareBehaviours(behaviours);
    if (std::any_of(behaviours.rbegin(), behaviours.rend(), [](Behaviour* b) { return b->live() && b->closeOnBack(); }))
      continue;
    for (Behaviour* b : behaviours)
      if (b->live()) b->onBack();
  }
}

void Runtime::runFixedTicks() {
  for (long long due = clock_.fixedTicksDue(); due > 0; --due) {
    auto behaviours = behavioursInTreeOrder();
    prepareBehaviours(behaviours);
    for (Behaviour* b : behaviours)
      if (b->live()) b->fixedTick();
    for (auto& s : systems_) s->fixedStep(*scene_, Clock::kFixedDelta);
    clock_.fixedTickDone();
  }
}

void Runtime::runFrameHooks() {
  auto behaviours = behavioursInTreeOrder();
  prepareBehaviours(behaviours);
  for (Behaviour* b : behaviours)
    if (b->live()) b->frame();
}

void Runtime::resumeSequences() {
  for (Behaviour* b : behavioursInTreeOrder()) {
    // Deactivating or destroying an object ends its sequences, as it would stop any routine on it.
    if (b->object().destroyPending() || !b->object().activeInTree())
      b->stopAllSequences();
    else
      b->resumeDueSequences();
  }
}

void Runtime::keepPaceWithTheNetwork() {
  auto now = std::chrono::steady_clock::now();
  if (web_.inFlight() == 0 || !paceWall_) {
    paceSimulated_ = clock_.time();
    paceWall_ = now;
    return;
  }
  auto due = *paceWall_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(clock_.time() - paceSimulated_));
  if (due > now) std::this_thread::sleep_until(due);
}

// What a screen stored is kept before the next screen opens, as if it had been written at once, so that a
// kill just after it opened cannot lose it. A window (or a browser) goes on showing the screen it has until
// the write has landed (on the disk, or in IndexedDB), so that no frame waits for it; a simulated clock waits
// here, so that a run is the same run however fast the disk is.
bool Runtime::storedForNextScene() {
  if (clock_.simulated()) settings_.waitForWrites();
  return settings_.writesLanded();
}

bool Runtime::runFrame() {
  if (!scene_) throw std::logic_error("runFrame before any scene was loaded");
  if (!presenter_->pollEvents(input_)) return false;
  if (clock_.simulated()) keepPaceWithTheNetwork();
  clock_.beginFrame(presenter_->wallSeconds());
  web_.poll();
  dispatchInput();
  runFixedTicks();
  runFrameHooks();
  resumeSequences();
  for (auto& s : systems_) s->advance(*scene_, clock_.deltaTime());
  flushDestroys(*scene_);
  // A browser's page may also still be fetching what the next screen draws: meanwhile this one goes on.
  if (pendingScene_ && storedForNextScene() && platformFilesOnDemand().allHere(pendingSceneNeeds_)) loadPendingScene();
  presenter_->draw(*scene_);
  return !app_.quitRequested();
}

}  // namespace engine
