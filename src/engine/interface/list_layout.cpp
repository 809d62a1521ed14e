/*
 * Places a list's active children that have a rectangle one after another along its axis. arrange
 * first resizes the list if asked to, then hands each child to placeInLine, which moves it without
 * changing its size.
 */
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
    // Three entries of 40 with spacing 10 and padding 5 give 10 + 20 + 120 = 150. The empty case
    // is separate because size() - 1 would wrap around.
    float length = 2 * padding + spacing * (entries.empty() ? 0 : static_cast<float>(entries.size() - 1));
    for (Object* e : entries) length += horizontal ? e->size().x : e->size().y;
    Vec2 size = list.size();
    list.setSize(horizontal ? Vec2{length, size.y} : Vec2{size.x, length});
  }

  // Read after the resize, which may have moved the edges.
  Vec2 lo = list.rectMin(), hi = list.rectMax();
  float start = padding;
  for (Object* e : entries) {
    placeInLine(*e, horizontal, start, lo, hi);
    start += (horizontal ? e->size().x : e->size().y) + spacing;
  }
}

void placeInLine(Object& entry, bool horizontal, float start, Vec2 lo, Vec2 hi) {
  Vec2 middle = (lo + hi) * 0.5f;
  Vec2 size = entry.size();
  Vec2 pivot = entry.rect()->pivot;
  Vec3 p = entry.localPosition();
  if (horizontal) {
    p.x = lo.x + start + pivot.x * size.x;
    p.y = middle.y + (pivot.y - 0.5f) * size.y;
  } else {
    // y grows upwards, so a column runs down from hi.y. With hi.y 100, start 10, height 40 and
    // pivot 0.5, y is 70 and the entry spans 90 down to 50.
    p.y = hi.y - start - (1 - pivot.y) * size.y;
    p.x = middle.x + (pivot.x - 0.5f) * size.x;
  }
  entry.setLocalPosition(p);
}

void ListLayout::describe(Members& m) {
  m.field("horizontal", horizontal);
  m.field("spacing", spacing);
  m.field("padding", padding);
  m.field("fitContent", fitContent);
}

}  // namespace engine
