/*
 * Opens the market over a screen on request and restores the screen when it closes. MarketOpener
 * only publishes a message, which the door that subscribed in onStart() answers, so a button needs
 * no reference to the door. market_ holds the open panel and is the one record of whether the
 * market is open.
 */
#include "market/market_door.h"

#include "content/game_session.h"
#include "engine/scene/runtime.h"
#include "market/market_panel.h"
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

void MarketDoor::onStart() {
  asked_ = content::subscribe<content::MarketAsked>([this](const content::MarketAsked&) { openMarket(); });
  // Decoding the music takes a frame's whole budget: it is done while the screen opens, which waits for
  // its pictures anyway, rather than in the frame that opens the market.
  music_ = engine::soundClip(kMarketMusic);
  if (engine::SoundSystem* sounds = engine::SoundSystem::current(); sounds && music_) sounds->decode(*music_);
}

void MarketDoor::openMarket() {
  engine::Object* layer = marketLayer.get();
  auto* spinning = wheel ? wheel->get<RewardWheel>() : nullptr;
  // A second request while the market is open would put another panel on top, and market_ would
  // lose the first.
  if (!layer || market_ || (spinning && spinning->spinRunning())) return;
  engine::setActive(avatarChooser, false);
  engine::setActive(mainAvatar, false);
  engine::Object& market = engine::runtime().instantiate(*marketTemplate.layout, *layer);
  // Gives the panel a reference back to the door that made it.
  if (auto* panel = market.get<MarketPanel>()) panel->door = engine::ObjectRef(&object());
  market_ = engine::ObjectRef(&market);
}

void MarketDoor::closeMarket() {
  if (!market_) return;
  market_->destroy();
  // Emptied so that marketOpen() turns false and the next request gets through.
  market_ = {};
  content::session().bubbleSoundsOn = true;
  engine::setActive(avatarChooser, content::avatarChooserOffered());
  engine::setActive(mainAvatar, true);
  // Published last, so that subscribers find the market closed and the screen's own objects
  // restored.
  content::publish(content::MarketClosed{});
}

void MarketOpener::describe(engine::Members& m) { m.operation("open", this, &MarketOpener::open); }

void MarketOpener::open() { content::publish(content::MarketAsked{}); }

}  // namespace market
