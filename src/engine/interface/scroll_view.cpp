#include "engine/interface/scroll_view.h"

#include "engine/scene/fields.h"
#include "engine/scene/object.h"

namespace engine {
namespace {

// One axis of the content in the view's units: how far it must move to be back inside.
float correction(float contentLow, float contentHigh, float viewLow, float viewHigh, bool alignHigh) {
  if (contentHigh - contentLow <= viewHigh - viewLow) return alignHigh ? viewHigh - contentHigh : viewLow - contentLow;
  if (contentLow > viewLow) return viewLow - contentLow;
  if (contentHigh < viewHigh) return viewHigh - contentHigh;
  return 0;
}

}  // namespace

Object* ScrollView::content() const { return object().child(0); }

void ScrollView::drag(Vec2 canvasDelta) {
  Object* moved = content();
  if (!moved) return;
  // The delta in the view's own units: only the linear part of the inverse map applies to a difference.
  Transform2D toView = object().localToCanvas().inverse();
  Vec2 delta = toView.apply(canvasDelta) - toView.apply({0, 0});
  Vec3 p = moved->localPosition();
  if (horizontal) p.x += delta.x;
  if (vertical) p.y += delta.y;
  moved->setLocalPosition(p);
  keepContentInView();
}

void ScrollView::keepContentInView() {
  Object* moved = content();
  if (!moved || !moved->hasRect()) return;
  Vec3 p = moved->localPosition();
  Vec2 lo = p.xy() + moved->rectMin(), hi = p.xy() + moved->rectMax();
  Vec2 viewLo = object().rectMin(), viewHi = object().rectMax();
  if (horizontal) p.x += correction(lo.x, hi.x, viewLo.x, viewHi.x, false);
  if (vertical) p.y += correction(lo.y, hi.y, viewLo.y, viewHi.y, true);
  moved->setLocalPosition(p);
}

void ScrollView::describe(Members& m) {
  m.field("horizontal", horizontal);
  m.field("vertical", vertical);
}

std::optional<std::string> ScrollView::property(std::string_view name) const {
  if (name == "scrolls") return horizontal || vertical ? "true" : "false";
  return std::nullopt;
}

}  // namespace engine
