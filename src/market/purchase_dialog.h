// The market's purchase dialog: a tap on a showcase item whose price the packets cover slides it in (an
// ExitDialog on the same object, asking whether to buy); yes buys, no puts it back. A price not covered
// slides nothing in: each price line short of packets blinks red for a second, with its type's counter.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace market {

class PurchaseDialog : public engine::Behaviour {
 public:
  // A red dark enough to read on the market's cream plates.
  static constexpr engine::Color kLampLit{0.72f, 0.04f, 0.04f, 1};

  engine::ObjectRef market;
  engine::ObjectRef preview;  // the item asked about, for a child who cannot read the question
  // The colour of the counters' and prices' counts when their lamp is off.
  engine::Color lampOff{1, 1, 1, 1};

  void describe(engine::Members& m) override;

  void offer(int item);
  void confirm();
  void cancel();

  int chosenItem() const { return chosen_; }

 private:
  engine::Sequence blink(engine::ObjectRef counter, engine::ObjectRef line);

  int chosen_ = 0;
};

}  // namespace market
