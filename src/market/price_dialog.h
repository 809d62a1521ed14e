// The price dialog: how many packets of each type the child owns, and the way into the market. The
// category and game screens open it from their price buttons; it closes by going, so a screen knows it is
// open while its instance lives.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"

#include <vector>

namespace market {

class PriceDialog : public engine::Behaviour {
 public:
  engine::ObjectRef title;
  std::vector<engine::ObjectRef> packetCounts;  // the count labels of packet types 1, 2 and 3

  void describe(engine::Members& m) override;
  void onStart() override;

  void close();
  bool closeOnBack() override {
    close();
    return true;
  }
  // Closes the dialog and opens the screen's market.
  void openMarket();
};

}  // namespace market
