// How a screen opens and closes its market: the market's panel goes over the screen's canvas, the screen's
// avatar chooser and main avatar step aside while it is open, and come back when it closes (the chooser
// only while it is offered). A wheel's packet spin under way keeps the market shut. One door per screen
// that has a market; the price dialog and the result dialog ask for it with `content::MarketAsked`.
#pragma once

#include "content/events.h"
#include "engine/media/sound.h"
#include "engine/scene/component.h"
#include "engine/scene/layout.h"
#include "engine/scene/object.h"

namespace market {

// The music the market plays while it is open.
inline constexpr const char* kMarketMusic = "Sounds/market";

class MarketDoor : public engine::Behaviour {
 public:
  engine::TemplateRef marketTemplate;
  engine::ObjectRef marketLayer;
  engine::ObjectRef avatarChooser;  // none on the category screen
  engine::ObjectRef mainAvatar;     // none on the category screen
  engine::ObjectRef wheel;          // none on the level screen

  void describe(engine::Members& m) override;
  void onStart() override;

  void openMarket();
  void closeMarket();
  bool marketOpen() const { return static_cast<bool>(market_); }

 private:
  engine::ObjectRef market_;
  content::Subscription asked_;
  engine::SoundClipRef music_;  // decoded ahead, and kept decoded while the screen lasts
};

// For a button of a template that the screen made (the result dialog's): asks for the screen's market.
class MarketOpener : public engine::Behaviour {
 public:
  void describe(engine::Members& m) override;
  void open();
};

}  // namespace market
