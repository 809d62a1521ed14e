// A list view in a scroll view: a thousand items build a window of entries, every item shows in its place
// when scrolled to, and the entries follow a list that grows and shrinks.
#include "engine/interface/list_view.h"
#include "engine/interface/interface.h"
#include "engine/interface/scroll_view.h"
#include "engine/scene/object.h"
#include "test_world.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using enginetest::TestWorld;

// A row 1000 units wide of entries 100 wide, 10 apart, with 5 of padding.
constexpr const char* kScene = R"({"name": "root", "children": [
  {"name": "View", "rect": {"size": [1000, 200]}, "components": [{"type": "ScrollView", "horizontal": true,
   "vertical": false}], "children": [
    {"name": "Items", "rect": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "size": [1000, 200]},
     "components": [{"type": "ListView", "horizontal": true, "spacing": 10, "padding": 5}]}]}]})";
constexpr const char* kEntry = R"({"name": "Entry", "rect": {"size": [100, 150]}})";

class ListViewTest : public ::testing::Test {
 protected:
  // The system that has lists follow their scroll once a frame.
  ListViewTest() { world_.runtime().addSystem(std::make_unique<engine::InterfaceSystem>()); }

  TestWorld world_{{{"list", kScene}}, {{"Prefabs/Entry", kEntry}}};
  engine::Object& items_ = *engine::objectAtPath(world_.scene(), "View/Items");
  engine::ListView& list_ = *items_.get<engine::ListView>();
  engine::ScrollView& view_ = *engine::objectAtPath(world_.scene(), "View")->get<engine::ScrollView>();
  std::map<const engine::Object*, std::size_t> shown_;  // entry -> the item it shows now
  int shows_ = 0;

  void show(std::size_t count) {
    list_.show(world_.runtime().resources().layout("Prefabs/Entry"), count,
               [this](engine::Object& entry, std::size_t item) {
                 shown_[&entry] = item;
                 ++shows_;
               });
  }
  std::size_t liveEntries() const {
    std::size_t live = 0;
    for (std::size_t i = 0; i < items_.childCount(); ++i) live += items_.child(i)->destroyPending() ? 0 : 1;
    return live;
  }
  // Drags the content so that its start lies `offset` units before the view's.
  void scrollTo(float offset) {
    view_.drag({-(offset + items_.localPosition().x - view_.object().rectMin().x), 0});
    world_.frames(1);
  }
  // Every built entry shows its item where that item belongs, the children in item order.
  void expectEachEntryInItsPlace() {
    for (std::size_t item = list_.first(); engine::Object* entry = list_.entryOf(item); ++item) {
      EXPECT_EQ(shown_[entry], item);
      EXPECT_EQ(items_.child(item - list_.first()), entry) << item;
      EXPECT_FLOAT_EQ(entry->localPosition().x - items_.rectMin().x, 5 + static_cast<float>(item) * 110 + 50) << item;
    }
  }
};

TEST_F(ListViewTest, AThousandItemsBuildAWindowAndEachShowsWhenScrolledTo) {
  show(1000);
  EXPECT_FLOAT_EQ(items_.size().x, 2 * 5 + 1000 * 100 + 999 * 10);
  // Ten entries in sight (1000 / 110, and one cut), four beyond each end.
  const std::size_t window = liveEntries();
  EXPECT_EQ(window, 10u + 1 + 8);
  EXPECT_EQ(list_.first(), 0u);
  expectEachEntryInItsPlace();
  for (float offset : {555.f, 5000.f, 50000.f, 109000.f, 3000.f, 0.f}) {
    SCOPED_TRACE(offset);
    scrollTo(offset);
    EXPECT_EQ(liveEntries(), window);
    const std::size_t firstSeen = static_cast<std::size_t>((offset - 5) / 110);
    for (std::size_t item = firstSeen; item < std::min<std::size_t>(1000, firstSeen + 10); ++item)
      EXPECT_NE(list_.entryOf(item), nullptr) << item;
    expectEachEntryInItsPlace();
  }
  EXPECT_EQ(list_.entryOf(999 + 1), nullptr);
}

TEST_F(ListViewTest, AScrollShowsOnlyTheItemsThatCameIntoTheWindow) {
  show(1000);
  int shows = shows_;
  scrollTo(300);  // under three entries on: the four built beyond the end cover it
  EXPECT_EQ(shows_, shows);
  scrollTo(5 + 110 * 6);  // two past those four: two entries go round
  EXPECT_EQ(shows_, shows + 2);
  expectEachEntryInItsPlace();
  shows = shows_;
  scrollTo(5 + 110 * 5);  // and back by one
  EXPECT_EQ(shows_, shows + 1);
  expectEachEntryInItsPlace();
}

TEST_F(ListViewTest, AShortListIsBuiltWholeAndTheEntriesFollowItsLength) {
  for (std::size_t count : {3u, 40u, 1u, 0u, 6u}) {
    SCOPED_TRACE(count);
    show(count);
    EXPECT_EQ(liveEntries(), std::min<std::size_t>(count, 19));
    for (std::size_t item = 0; item < std::min<std::size_t>(count, 19); ++item)
      EXPECT_EQ(shown_[list_.entryOf(item)], item);
    world_.frames(1);
  }
}

}  // namespace
