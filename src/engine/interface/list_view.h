// The "ListView" component, on a scroll view's content: a list of any length whose entries are made from
// one template only for the items in sight and a few either side, and given to the items that come into
// sight as others leave it, so that a long list costs what a short one does. Child i of the content shows
// item first() + i. The entries line up as a ListLayout lines up its children (a row from the left or
// a column from the top, spacing between, padding around), and the content is sized to hold every item.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

class Layout;

class ListView : public Component {
 public:
  bool horizontal = false;
  float spacing = 0;
  float padding = 0;

  using ShowItem = std::function<void(Object& entry, std::size_t item)>;

  // Lists `count` items, entries made from `entry` (all of one size) and each shown by `show`, whether
  // its entry is new or served another item before.
  void show(const Layout& entry, std::size_t count, ShowItem show);
  // The entry that shows `item` now, or null while the item is not built.
  Object* entryOf(std::size_t item) const;
  std::size_t first() const { return first_; }

  // Follows the scroll: once a frame, and at once from show().
  void arrange();
  void describe(Members& m) override;

 private:
  std::size_t windowLength() const;
  std::size_t firstInSight() const;
  // Makes or lets go of entries to fill the window from first_, and shows each its item.
  void showWindow();
  void moveWindow(std::size_t first);
  void placeEntries();

  const Layout* entry_ = nullptr;
  std::vector<ObjectRef> entries_;  // entry i shows item first_ + i
  ShowItem show_;
  std::size_t count_ = 0;
  std::size_t first_ = 0;
  float entryLength_ = 0;
};

}  // namespace engine
