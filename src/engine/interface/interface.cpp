/*
 * Walks the object tree with children before their parent, so that a list measures entries whose
 * own lists are already sized. An inactive object is skipped with everything below it.
 */
#include "engine/interface/interface.h"

#include "engine/interface/list_layout.h"
#include "engine/interface/list_view.h"
#include "engine/interface/scroll_view.h"

namespace engine {

void arrangeInterface(Object& root) {
  if (!root.activeSelf()) return;
  for (std::size_t i = 0; i < root.childCount(); ++i) arrangeInterface(*root.child(i));
  if (auto* list = root.get<ListLayout>()) list->arrange();
  if (auto* list = root.get<ListView>()) list->arrange();
  if (auto* view = root.get<ScrollView>()) view->keepContentInView();
}

void InterfaceSystem::advance(Object& scene, double) { arrangeInterface(scene); }

}  // namespace engine
