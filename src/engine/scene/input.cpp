/*
 * Finds the object under a pointer and turns queued pointer input into hook calls on its
 * behaviours. A Down records a press with its handler and what it could drag; Moves turn it into a
 * drag or end its claim to a click; the Up removes it and delivers the click if the handler is
 * still the one under the pointer. `presses_` carries this state between calls, one entry per
 * pointer id, so events must be handled in the order they were queued.
 */
#include "engine/scene/input.h"

#include "engine/scene/component.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool catchesPointer(const Object& o) {
  if (!o.hasRect()) return false;
  return std::any_of(o.components().begin(), o.components().end(), [](const auto& c) { return c->catchesPointer(); });
}

// Later siblings are on top: search children from last to first, each before its parent.
Object* topmostAt(Object& o, Vec2 p) {
  // An inactive object hides its whole subtree from the pointer, since the search does not go
  // below it.
  if (!o.activeSelf()) return nullptr;
  bool childrenShown = !o.clipsChildren() || o.containsCanvasPoint(p);
  // The test comes before the decrement, so an object without children ends the loop before the
  // unsigned index can wrap.
  for (std::size_t i = o.childCount(); childrenShown && i-- > 0;)
    if (Object* hit = topmostAt(*o.child(i), p)) return hit;
  return catchesPointer(o) && o.containsCanvasPoint(p) ? &o : nullptr;
}

Object* topmostDraggable(Object& o, Vec2 p) {
  if (!o.activeSelf()) return nullptr;
  for (std::size_t i = o.childCount(); i-- > 0;)
    if (Object* hit = topmostDraggable(*o.child(i), p)) return hit;
  bool drags = std::any_of(o.components().begin(), o.components().end(), [](const auto& c) { return c->takesDrags(); });
  return drags && o.containsCanvasPoint(p) ? &o : nullptr;
}

template <class Hook>
void sendTo(Object* handler, Hook&& hook) {
  // Checked on each send, because an earlier hook of the same event, such as `pointerUp` before
  // `click`, may have marked the object for destruction.
  if (!handler || handler->destroyPending()) return;
  for (auto& c : handler->components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->wantsPointer() && b->live()) hook(*b);
}

}  // namespace

Object* Input::targetAt(Object& scene, Vec2 canvasPosition) { return topmostAt(scene, canvasPosition); }

bool Input::onCanvas(Vec2 canvasPosition) const {
  // The origin is the centre: a canvas 1200 wide reaches from -600 to 600.
  return std::fabs(canvasPosition.x) <= canvasSize_.x / 2 && std::fabs(canvasPosition.y) <= canvasSize_.y / 2;
}

Object* Input::handlerAt(Object& scene, Vec2 canvasPosition) const {
  return onCanvas(canvasPosition) ? pointerHandlerFor(targetAt(scene, canvasPosition)) : nullptr;
}

Object* draggableAt(Object& scene, Vec2 canvasPosition) { return topmostDraggable(scene, canvasPosition); }

Object* pointerHandlerFor(Object* target) {
  for (Object* o = target; o; o = o->parent()) {
    // Being live is not asked here but in `sendTo`: a disabled behaviour that wants the pointer
    // still makes its object the handler, and the event does not pass on to a parent.
    for (auto& c : o->components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->wantsPointer()) return o;
  }
  return nullptr;
}

void Input::dispatch(Object& scene) {
  std::vector<PointerInput> events;
  // Taking the queue away first means that input queued by a hook waits for the next dispatch and
  // cannot disturb this loop.
  events.swap(queued_);
  for (const PointerInput& p : events) {
    switch (p.action) {
      case PointerAction::Down:
        down(scene, p);
        break;
      case PointerAction::Move:
        move(scene, p);
        break;
      case PointerAction::Up:
        up(scene, p);
        break;
    }
  }
}

void Input::down(Object& scene, const PointerInput& p) {
  Object* handler = handlerAt(scene, p.position);
  // A second Down of the same pointer without an Up replaces the old press, which hears nothing
  // more.
  presses_.erase(std::remove_if(presses_.begin(), presses_.end(),
                                [&](const Press& press) { return press.pointerId == p.pointerId; }),
                 presses_.end());
  // Found separately from the handler: for a button in a scroll view, the button takes the press
  // and the scroll view would take a drag.
  Object* dragged = onCanvas(p.position) ? draggableAt(scene, p.position) : nullptr;
  presses_.push_back({p.pointerId, ObjectRef(handler), ObjectRef(dragged), p.position, p.position});
  sendTo(handler, [&](Behaviour& b) { b.pointerDown({p.position, p.pointerId}); });
}

void Input::move(Object& scene, const PointerInput& p) {
  Object* over = handlerAt(scene, p.position);
  for (Press& press : presses_) {
    if (press.pointerId != p.pointerId) continue;
    Object* dragged = press.dragged.get();
    if (dragged && !press.dragging &&
        std::hypot(p.position.x - press.start.x, p.position.y - press.start.y) > kDragStart) {
      // The press becomes a drag: what it went down on hears it leave and will hear no click, and the
      // dragged content catches up with the finger from where it went down.
      press.dragging = true;
      // Pressed at y 0 and moved to 10, then 30, the first drag step is 30, not 20.
      press.last = press.start;
      sendTo(press.handler.get(), [&](Behaviour& b) { b.pointerExit({p.position, p.pointerId}); });
      press.handler = ObjectRef();
    }
    if (press.dragging && dragged)
      for (auto& c : dragged->components())
        if (c->takesDrags()) c->drag(p.position - press.last);
    press.last = p.position;
    // Leaving the pressed object while held: it hears the exit once, and a later up is no click.
    Object* handler = press.handler.get();
    // The handler is cleared after the exit, so coming back over the object does not restore the
    // click.
    if (handler && handler != over) {
      sendTo(handler, [&](Behaviour& b) { b.pointerExit({p.position, p.pointerId}); });
      press.handler = ObjectRef();
    }
  }
}

void Input::up(Object& scene, const PointerInput& p) {
  Object* over = handlerAt(scene, p.position);
  auto it = std::find_if(presses_.begin(), presses_.end(),
                         [&](const Press& press) { return press.pointerId == p.pointerId; });
  // An Up without a recorded press, such as a second one in a row, is ignored.
  if (it == presses_.end()) return;
  Object* handler = it->handler.get();
  presses_.erase(it);
  PointerEvent event{p.position, p.pointerId};
  sendTo(handler, [&](Behaviour& b) { b.pointerUp(event); });
  // The release point is compared again because an Up may arrive somewhere new with no Move before
  // it. After a drag or an earlier exit the handler is null, and nothing is sent.
  if (handler && handler == over) {
    sendTo(handler, [&](Behaviour& b) { b.click(event); });
  } else {
    sendTo(handler, [&](Behaviour& b) { b.pointerExit(event); });
  }
}

}  // namespace engine
