/*
 * Lets the player pick the girl or the boy and slides the chosen head into place. openChoice()
 * shows the bubbles, choose() starts a sequence that stores the choice half a second later, and
 * fixedTick() then moves the head. The flags chosen_ and sliding_ mark these two stages and keep a
 * new choice from opening during either.
 */
#include "market/avatar_chooser.h"

#include "content/events.h"
#include "content/game_session.h"
#include "engine/interface/animator.h"
#include "engine/media/image.h"
#include "engine/media/sound.h"
#include "engine/scene/runtime.h"

namespace market {
namespace {

constexpr int kSlideTicks = 20;
constexpr float kStepY = 42;

// The object is activated before its animator is triggered; without a trigger only its visibility
// changes.
void show(const engine::ObjectRef& object, bool shown, const char* trigger = nullptr) {
  if (!object) return;
  object->setActive(shown);
  if (auto* animator = trigger ? object->get<engine::Animator>() : nullptr) animator->trigger(trigger);
}

}  // namespace

void AvatarChooser::describe(engine::Members& m) {
  m.required("headHolder", headHolder);
  m.required("head", head);
  m.required("fade", fade);
  m.required("girlBubble", girlBubble);
  m.required("boyBubble", boyBubble);
  m.field("girlBubblePlace", girlBubblePlace);
  m.field("boyBubblePlace", boyBubblePlace);
  m.operation("openChoice", this, &AvatarChooser::openChoice);
  m.operation("choose", this, &AvatarChooser::choose);
}

void AvatarChooser::onStart() { showHead(content::session().place().avatar == content::Avatar::Girl ? 0 : 1); }

void AvatarChooser::showHead(int avatar) {
  engine::setPicture(head.get(), avatar == 0 ? "Sprites/kizkafa" : "Sprites/erkekkafa");
}

void AvatarChooser::openChoice() {
  if (choiceOpen() || chosen_ || sliding_) return;
  content::session().bubbleSoundsOn = false;
  show(fade, true, "fade");
  show(girlBubble, true, "appear");
  show(boyBubble, true, "appear");
  if (girlBubble) girlBubble->setCanvasPosition(girlBubblePlace);
  if (boyBubble) boyBubble->setCanvasPosition(boyBubblePlace);
  engine::SoundPlayer& sound = engine::soundPlayerOf(object());
  sound.setVolume(0.5f);
  sound.playOneShot(engine::soundClip("Sounds/karaktersecimi"));
}

void AvatarChooser::choose(int avatar) {
  // The bubbles stay visible for half a second after a tap, so chosen_ is what turns away a second
  // tap.
  if (!choiceOpen() || chosen_ || (avatar != 0 && avatar != 1)) return;
  chosen_ = true;
  giveBackBubbleSounds();
  start(closeAndSlide(avatar));
}

// Nothing is chosen: the avatar stays as it was. A choice already made still closes and slides as before.
bool AvatarChooser::closeOnBack() {
  if (!choiceOpen()) return false;
  giveBackBubbleSounds();
  hideChoice();
  return true;
}

void AvatarChooser::giveBackBubbleSounds() {
  // A chooser inside the market leaves the sounds off; MarketDoor::closeMarket() turns them on
  // again.
  if (!insideMarket) content::session().bubbleSoundsOn = true;
}

void AvatarChooser::hideChoice() {
  show(fade, false);
  show(girlBubble, false);
  show(boyBubble, false);
}

engine::Sequence AvatarChooser::closeAndSlide(int avatar) {
  co_await engine::wait(0.5);
  chosen_ = false;
  hideChoice();
  content::GameSession& game = content::session();
  content::Avatar chosen = avatar == 0 ? content::Avatar::Girl : content::Avatar::Boy;
  // Compared before chooseAvatar() stores the choice; afterwards the two would be equal.
  changed_ = chosen != game.place().avatar;
  game.chooseAvatar(chosen);
  // Published after the choice is stored, because AvatarDisplay reads the avatar from the session
  // when it hears this.
  content::publish(content::WardrobeChanged{});
  showHead(avatar);
  // The girl's head comes from further left, so both arrive in the same 21 ticks.
  stepX_ = avatar == 0 ? 38 : 10;
  slideTicks_ = 0;
  // The girl's head starts at (-760, -840) and the boy's at (-200, -840), set before the holder is
  // shown so that it does not flash at its final place.
  if (headHolder) headHolder->setAnchoredPosition({-kSlideTicks * stepX_, -kSlideTicks * kStepY});
  show(headHolder, true);
  sliding_ = true;
}

void AvatarChooser::fixedTick() {
  if (!sliding_ || !headHolder) return;
  // Counts 0 to 20 give factors from -20 to 0, so the 21st tick lands exactly on the place. The
  // tick after that ends the slide and reports a changed avatar.
  if (slideTicks_ <= kSlideTicks) {
    float from = static_cast<float>(slideTicks_ - kSlideTicks);
    headHolder->setAnchoredPosition({stepX_ * from, kStepY * from});
    ++slideTicks_;
    return;
  }
  sliding_ = false;
  if (changed_ && avatarChanged) avatarChanged();
}

}  // namespace market
