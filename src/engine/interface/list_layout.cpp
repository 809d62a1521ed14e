#include "engine/interface/list_layout.h"

#include "engine/scene/fields.h"
#include "engine/scene/object.h"

#include <vector>

namespace engine {

void ListLayout::arrange() {
  Object& list = object();
  std::vector<Object*> entries;
  for (std::size_t i = 0; i < list.childCount(); ++i)
    if (Object* c = list.child(i); c->activeSelf() && c->hasRect()) entries.push_back(c);

  if (fitContent) {
    float length = 2 * padding + spacing * (entries.empty() ? 0 : static_cast<float>(entries.size() - 1));
    for (Object* e : entries) length += horizontal ? e->size().x : e->size().y;
    Vec2 size = list.size();
    list.setSize(horizontal ? Vec2{length, size.y} : Vec2{size.x, length});
  }

  Vec2 lo = list.rectMin(), hi = list.rectMax();
  Vec2 middle = (lo + hi) * 0.5f;
  float cursor = horizontal ? lo.x + padding : hi.y - padding;
  for (Object* e : entries) {
    Vec2 size = e->size();
    Vec2 pivot = e->rect()->pivot;
    Vec3 p = e->localPosition();
    if (horizontal) {
      p.x = cursor + pivot.x * size.x;
      p.y = middle.y + (pivot.y - 0.5f) * size.y;
      cursor += size.x + spacing;
    } else {
      p.y = cursor - (1 - pivot.y) * size.y;
      p.x = middle.x + (pivot.x - 0.5f) * size.x;
      cursor -= size.y + spacing;
    }
    e->setLocalPosition(p);
  }
}

void ListLayout::describe(Members& m) {
  m.field("horizontal", horizontal);
  m.field("spacing", spacing);
  m.field("padding", padding);
  m.field("fitContent", fitContent);
}

}  // namespace engine
