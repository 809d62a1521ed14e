// The avatar chooser: the current avatar's head. A tap opens the choice over a fading screen: a girl's and a
// boy's bubble. Half a second after a bubble is tapped the choice closes, the chosen head slides into its
// place (21 ticks) and the choice is stored; every avatar on the screen dresses as the new one. The back
// key puts an open choice away.
//
// The template "Prefabs/changeAvatar" binds the head's holder and image, the fade and the two bubbles.
// Only offered while the stored content version is even: the screens hide it otherwise.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

#include <functional>

namespace market {

class AvatarChooser : public engine::Behaviour {
 public:
  engine::ObjectRef headHolder;
  engine::ObjectRef head;
  engine::ObjectRef fade;
  engine::ObjectRef girlBubble;
  engine::ObjectRef boyBubble;
  // Where on the canvas the two bubbles offer themselves, wherever the chooser sits.
  engine::Vec2 girlBubblePlace{-230, 120};
  engine::Vec2 boyBubblePlace{230, 120};
  // The market's own chooser: when its choice closes the market still covers the screen, whose bubble
  // sounds stay off.
  bool insideMarket = false;
  // Told when a slide has brought another avatar than the one before (the market rebuilds its lists).
  std::function<void()> avatarChanged;

  void describe(engine::Members& m) override;
  void onStart() override;
  void fixedTick() override;
  bool closeOnBack() override;

  void openChoice();
  void choose(int avatar);  // 0 the girl, 1 the boy

  bool choiceOpen() const { return fade && fade->activeSelf(); }
  bool sliding() const { return sliding_; }

 private:
  engine::Sequence closeAndSlide(int avatar);
  void giveBackBubbleSounds();
  void hideChoice();
  void showHead(int avatar);

  bool chosen_ = false;  // a bubble was tapped: the choice closes in half a second
  bool sliding_ = false;
  bool changed_ = false;
  int slideTicks_ = 0;
  float stepX_ = 0;
};

}  // namespace market
