#include "market/market_door.h"

#include "content/game_session.h"
#include "engine/scene/runtime.h"
#include "market/reward_wheel.h"

namespace market {

void MarketDoor::describe(engine::Members& m) {
  m.required("marketTemplate", marketTemplate);
  m.required("marketLayer", marketLayer);
  m.field("avatarChooser", avatarChooser);
  m.field("mainAvatar", mainAvatar);
  m.field("wheel", wheel);
  m.operation("openMarket", this, &MarketDoor::openMarket);
  m.operation("closeMarket", this, &MarketDoor::closeMarket);
}

MarketDoor* MarketDoor::ofScreen() { return engine::runtime().scene().getInChildren<MarketDoor>(); }

void MarketDoor::openMarket() {
  engine::Object* layer = marketLayer.get();
  auto* spinning = wheel ? wheel->get<RewardWheel>() : nullptr;
  if (!layer || market_ || (spinning && spinning->spinRunning())) return;
  engine::setActive(avatarChooser, false);
  engine::setActive(mainAvatar, false);
  market_ = engine::ObjectRef(&engine::runtime().instantiate(*marketTemplate.layout, *layer));
}

void MarketDoor::closeMarket() {
  if (!market_) return;
  market_->destroy();
  market_ = {};
  content::GameSession& game = content::session();
  game.swapCategoryMusicVolume = true;
  game.marketOpen = false;
  game.bubbleSoundsOn = true;
  engine::setActive(avatarChooser, content::avatarChooserOffered());
  if (mainAvatar) {
    mainAvatar->setActive(true);
    ++game.wardrobeChanges;
  }
}

void MarketOpener::describe(engine::Members& m) { m.operation("open", this, &MarketOpener::open); }

void MarketOpener::open() {
  if (MarketDoor* door = MarketDoor::ofScreen()) door->openMarket();
}

}  // namespace market
