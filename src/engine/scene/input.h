// Device input as the game sees it: pointer events in canvas units and the back key (Escape on a desktop,
// the system back button on a phone). Presenters and scripted runs feed it; the runtime dispatches it at
// the start of each frame. Only the canvas takes the pointer: a press in the bars around a letterboxed
// canvas reaches nothing, whatever lies there (a dialog parked above the screen, a bubble drifting off it).
#pragma once

#include "engine/core/math.h"
#include "engine/scene/object.h"

#include <utility>
#include <vector>

namespace engine {

class Behaviour;

class Input {
 public:
  explicit Input(Vec2 canvasSize) : canvasSize_(canvasSize) {}

  enum class PointerAction { Down, Move, Up };
  struct PointerInput {
    PointerAction action;
    Vec2 position;
    int pointerId = 0;
  };

  void queuePointer(PointerAction action, Vec2 canvasPosition, int pointerId = 0) {
    queued_.push_back({action, canvasPosition, pointerId});
  }
  void pressBack() { ++backPresses_; }

  // Called by the runtime: pointer events go to their objects; the back presses since the last call are
  // handed back, for the behaviours' back hooks.
  void dispatch(Object& scene);
  int takeBackPresses() { return std::exchange(backPresses_, 0); }

  // Whether the canvas point lies on the canvas (its edges included), where pointer events reach objects.
  bool onCanvas(Vec2 canvasPosition) const;
  // The object that would take a pointer event at this canvas point: the top-most pointer target under it.
  static Object* targetAt(Object& scene, Vec2 canvasPosition);

 private:
  // A press moved this far (canvas units) is a drag, not a tap.
  static constexpr float kDragStart = 24;

  struct Press {
    int pointerId;
    ObjectRef handler;
    ObjectRef dragged;  // what a drag of this press would move, if anything
    Vec2 start, last;
    bool dragging = false;
  };
  void down(Object& scene, const PointerInput& p);
  void up(Object& scene, const PointerInput& p);
  void move(Object& scene, const PointerInput& p);
  // What a pointer event at the point goes to; nothing off the canvas.
  Object* handlerAt(Object& scene, Vec2 canvasPosition) const;

  Vec2 canvasSize_;
  std::vector<PointerInput> queued_;
  std::vector<Press> presses_;
  int backPresses_ = 0;
};

// The top-most active object under the canvas point with a component that takes drags (null if none).
Object* draggableAt(Object& scene, Vec2 canvasPosition);

// The object at or above `target` whose behaviours take pointer events (null if none does).
Object* pointerHandlerFor(Object* target);

}  // namespace engine
