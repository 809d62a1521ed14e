/*
 * Plays the landing sound from a counter that is also the switch: negative is silent, 0, 1, 2 give
 * 0.333, 0.1665, 0.111.
 */
#include "quiz/bounce_floor.h"

namespace quiz {

void BounceFloor::onStart() {
  silence();
  sound_ = &engine::soundPlayerOf(object());
  sound_->loop = false;
  sound_->setVolume(kFirstBounceVolume);
  sound_->playOnLoad = false;
  sound_->clip = engine::soundClip("Sounds/sekme");
}

void BounceFloor::onContact(engine::Object&) {
  if (bounces_ < 0) return;
  sound_->setVolume(kFirstBounceVolume / static_cast<float>(bounces_ + 1));
  ++bounces_;
  sound_->play();
}

}  // namespace quiz
