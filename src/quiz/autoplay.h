// Plays rounds by itself, for development and measurements: as soon as a question may be answered it pops
// an answer bubble, the right one for an "R" of the pattern and a wrong one for a "W", one letter per
// question, the pattern repeating.
#pragma once

#include "engine/scene/runtime.h"

#include <string>

namespace quiz {

class Autoplay : public engine::System {
 public:
  // `pattern` holds only R and W and is not empty (the command line checks it).
  explicit Autoplay(std::string pattern) : pattern_(std::move(pattern)) {}
  void advance(engine::Object& scene, double dt) override;

 private:
  std::string pattern_;
  int answers_ = 0;
};

}  // namespace quiz
