/*
 * Binds the basket and showcase entries to their template parts and switches a showcase entry
 * between its price and its owned state. showPrice and showOwned both set shownLayout_, and
 * shownLines and lineCount read it, so a count label is looked up in the layout chosen last.
 */
#include "market/market_items.h"

#include "engine/interface/button.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "engine/scene/runtime.h"

namespace market {

void BasketItem::describe(engine::Members& m) {
  m.required("preview", preview);
  m.required("wornMark", wornMark);
  m.required("separator", separator);
  m.operation("tap", this, &BasketItem::tap);
}

void ShowcaseItem::describe(engine::Members& m) {
  m.required("preview", preview);
  m.required("buyButton", buyButton);
  m.required("priceLayouts", priceLayouts);
  m.required("oneLine", oneLine);
  m.required("twoLines", twoLines);
  m.required("threeLines", threeLines);
  m.operation("tap", this, &ShowcaseItem::tap);
}

const std::vector<PriceLine>* ShowcaseItem::shownLines() const {
  const std::vector<PriceLine>* layouts[] = {&oneLine, &twoLines, &threeLines};
  return shownLayout_ < 3 ? layouts[shownLayout_] : nullptr;
}

void ShowcaseItem::showPrice(const std::vector<MenuModel::Packet>& price) {
  // The layout index is the number of lines less one: three lines pick index 2, threeLines. An
  // empty price wraps round to a huge value, so no layout is active and shownLines gives null.
  shownLayout_ = price.size() - 1;
  for (std::size_t layout = 0; layout < priceLayouts.size(); ++layout)
    engine::setActive(priceLayouts[layout], layout == shownLayout_);
  const std::vector<PriceLine>* lines = shownLines();
  for (std::size_t j = 0; lines && j < price.size() && j < lines->size(); ++j) {
    engine::setPicture((*lines)[j].icon.get(), "Sprites/packs/type" + std::to_string(price[j].packetType));
    engine::setLabelText((*lines)[j].count.get(), "x " + std::to_string(price[j].packetCountForPrice));
    // showOwned hides the first count, so an entry used again needs it switched back on.
    engine::setActive((*lines)[j].count, true);
  }
  // The entry may have shown an owned item before: the list gives its entries to other items.
  if (auto* button = buyButton ? buyButton->get<engine::Button>() : nullptr) button->interactable = true;
}

void ShowcaseItem::showOwned() {
  // An owned item borrows the one-line layout: the tick takes the icon's place and the count is
  // hidden.
  shownLayout_ = 0;
  for (std::size_t layout = 0; layout < priceLayouts.size(); ++layout)
    engine::setActive(priceLayouts[layout], layout == 0);
  if (!oneLine.empty()) {
    engine::setPicture(oneLine[0].icon.get(), "Sprites/cek-isareti");
    engine::setActive(oneLine[0].count, false);
  }
  if (auto* button = buyButton ? buyButton->get<engine::Button>() : nullptr) button->interactable = false;
}

engine::Object* ShowcaseItem::lineCount(std::size_t line) const {
  const std::vector<PriceLine>* lines = shownLines();
  return lines && line < lines->size() ? (*lines)[line].count.get() : nullptr;
}

}  // namespace market
