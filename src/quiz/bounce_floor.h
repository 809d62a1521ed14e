// The game screen's floor: after a pop, each time a freed picture lands on it the bounce is heard, softer
// than the one before (0.333 / (n + 1)). It is silent while a question's bubbles come.
#pragma once

#include "engine/media/sound.h"
#include "engine/scene/component.h"

namespace quiz {

class BounceFloor : public engine::Behaviour {
 public:
  static constexpr float kFirstBounceVolume = 0.333f;

  void onStart() override;
  void onContact(engine::Object& other) override;

  void silence() { bounces_ = -1; }
  // From now on bounces are heard, the first one loudest.
  void hearBounces() { bounces_ = 0; }

 private:
  engine::SoundPlayer* sound_ = nullptr;
  int bounces_ = -1;  // heard since the pop; -1 while silent
};

}  // namespace quiz
