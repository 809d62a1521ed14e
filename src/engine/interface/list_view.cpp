#include "engine/interface/list_view.h"

#include "engine/interface/list_layout.h"
#include "engine/scene/fields.h"
#include "engine/scene/layout.h"
#include "engine/scene/object.h"
#include "engine/scene/runtime.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Entries built beyond each end of the view, so that a short scroll needs no entry shown again, and a
// list of a few screens' worth is built whole.
constexpr std::size_t kEntriesBeyondSight = 4;

}  // namespace

void ListView::show(const Layout& entry, std::size_t count, ShowItem show) {
  entry_ = &entry;
  show_ = std::move(show);
  count_ = count;
  if (entries_.empty() && count_ > 0) entries_.emplace_back(&runtime().instantiate(*entry_, object()));
  if (!entries_.empty() && entries_.front()) {
    Vec2 size = entries_.front()->size();
    entryLength_ = horizontal ? size.x : size.y;
  }
  float length = 2 * padding + static_cast<float>(count_) * entryLength_ +
                 (count_ > 0 ? static_cast<float>(count_ - 1) * spacing : 0.f);
  Vec2 size = object().size();
  object().setSize(horizontal ? Vec2{length, size.y} : Vec2{size.x, length});
  first_ = firstInSight();
  showWindow();
}

Object* ListView::entryOf(std::size_t item) const {
  if (item < first_ || item - first_ >= entries_.size()) return nullptr;
  return entries_[item - first_].get();
}

void ListView::arrange() {
  if (!entry_) return;
  std::size_t first = firstInSight();
  if (first != first_) moveWindow(first);
  placeEntries();
}

// The entries of items still in the window keep them; those that left it take the items that came in.
void ListView::moveWindow(std::size_t first) {
  const bool forward = first > first_;
  const std::size_t moved = forward ? first - first_ : first_ - first;
  first_ = first;
  if (moved >= entries_.size()) {
    showWindow();
    return;
  }
  const auto by = static_cast<std::ptrdiff_t>(moved);
  if (forward)
    std::rotate(entries_.begin(), entries_.begin() + by, entries_.end());
  else
    std::rotate(entries_.rbegin(), entries_.rbegin() + by, entries_.rend());
  // Children in item order, as a list built whole has them, so that a path's index names the item.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]) entries_[i]->setSiblingIndex(static_cast<int>(i));
  const std::size_t cameIn = forward ? entries_.size() - moved : 0;
  for (std::size_t i = cameIn; i < cameIn + moved; ++i)
    if (entries_[i] && show_) show_(*entries_[i].get(), first_ + i);
}

std::size_t ListView::windowLength() const {
  const Object* view = object().parent();
  float stride = entryLength_ + spacing;
  if (!view || stride <= 0) return count_;
  float sight = horizontal ? view->size().x : view->size().y;
  auto inSight = static_cast<std::size_t>(std::ceil(sight / stride)) + 1;
  return std::min(count_, inSight + 2 * kEntriesBeyondSight);
}

// How far the content's start has gone past the view's start, in entries, less those kept beyond sight.
std::size_t ListView::firstInSight() const {
  const Object* view = object().parent();
  float stride = entryLength_ + spacing;
  if (!view || stride <= 0) return 0;
  Vec3 at = object().localPosition();
  float passed = horizontal ? view->rectMin().x - (at.x + object().rectMin().x)
                            : (at.y + object().rectMax().y) - view->rectMax().y;
  float entries = std::floor((passed - padding) / stride) - static_cast<float>(kEntriesBeyondSight);
  std::size_t last = count_ - windowLength();
  return entries <= 0 ? 0 : std::min(last, static_cast<std::size_t>(entries));
}

void ListView::showWindow() {
  std::size_t length = windowLength();
  while (entries_.size() > length) {
    if (entries_.back()) entries_.back()->destroy();
    entries_.pop_back();
  }
  while (entries_.size() < length) entries_.emplace_back(&runtime().instantiate(*entry_, object()));
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i] && show_) show_(*entries_[i].get(), first_ + i);
  placeEntries();
}

void ListView::placeEntries() {
  Vec2 lo = object().rectMin(), hi = object().rectMax();
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (Object* entry = entries_[i].get(); entry && entry->hasRect())
      placeInLine(*entry, horizontal, padding + static_cast<float>(first_ + i) * (entryLength_ + spacing), lo, hi);
}

void ListView::describe(Members& m) {
  m.field("horizontal", horizontal);
  m.field("spacing", spacing);
  m.field("padding", padding);
}

}  // namespace engine
