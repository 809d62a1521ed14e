// The entries of the market's two lists, made from their templates by the market: an owned item in the
// basket (a tap wears it) and an item of the showcase with its price (a tap asks to buy it).
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/object.h"
#include "market/market_catalogue.h"

#include <array>
#include <functional>
#include <vector>

namespace market {

// "Prefabs/BasketItem": the preview, the mark of the item worn, the separator before the next entry.
class BasketItem : public engine::Behaviour {
 public:
  engine::ObjectRef preview;
  engine::ObjectRef wornMark;
  engine::ObjectRef separator;
  std::function<void()> tapped;

  void describe(engine::Members& m) override;
  void tap() {
    if (tapped) tapped();
  }
};

// One line of a price: the packet's picture and the count.
struct PriceLine {
  engine::ObjectRef icon;
  engine::ObjectRef count;
  static constexpr std::array references{engine::ReferenceMember<PriceLine>{"icon", &PriceLine::icon},
                                         engine::ReferenceMember<PriceLine>{"count", &PriceLine::count}};
};

// "Prefabs/ShowcaseItem": the preview with the button that asks to buy, and the price area with a layout
// for a price of one, two and three lines; an owned item shows one tick instead and takes no tap.
class ShowcaseItem : public engine::Behaviour {
 public:
  engine::ObjectRef preview;
  engine::ObjectRef buyButton;
  std::vector<engine::ObjectRef> priceLayouts;  // for 1, 2 and 3 lines
  std::vector<PriceLine> oneLine;
  std::vector<PriceLine> twoLines;
  std::vector<PriceLine> threeLines;
  std::function<void()> tapped;

  void describe(engine::Members& m) override;
  void tap() {
    if (tapped) tapped();
  }

  void showPrice(const std::vector<MenuModel::Packet>& price);
  void showOwned();
  // The count label of price line j as shown now (the lamps of a price not covered colour it).
  engine::Object* lineCount(std::size_t line) const;

 private:
  const std::vector<PriceLine>* shownLines() const;
  std::size_t shownLayout_ = 0;
};

}  // namespace market
