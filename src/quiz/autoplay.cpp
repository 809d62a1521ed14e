/*
 * Looks for a round that is asking, compares the pictures of its answer bubbles with the expected
 * one and taps a bubble that fits the pattern's letter.
 */
#include "quiz/autoplay.h"

#include "engine/media/image.h"
#include "quiz/round_controller.h"
#include "shared/bubble.h"

namespace quiz {
namespace {

std::string pictureName(const shared::Bubble& bubble) {
  auto* image = bubble.picture ? bubble.picture->get<engine::Image>() : nullptr;
  return image && image->picture ? image->picture->name() : std::string();
}

}  // namespace

void Autoplay::advance(engine::Object& scene, double) {
  auto* round = scene.getInChildren<RoundController>();
  if (!round || !round->asking()) return;
  // With "RRW" the answers 0 and 1 are right, 2 is wrong and 3 starts again at the first R.
  bool wantRight = pattern_[static_cast<std::size_t>(answers_) % pattern_.size()] == 'R';
  std::string expected = round->expectedPictureName();
  shared::Bubble* choice = nullptr;
  for (shared::Bubble* bubble : round->answerBubbles()) {
    if (!choice) choice = bubble;  // a question with one answer bubble has no wrong one to pop
    if ((pictureName(*bubble) == expected) == wantRight) {
      choice = bubble;
      break;
    }
  }
  if (!choice) return;
  choice->tap();
  // Counted after a tap, so a call that finds no bubble uses up no letter.
  ++answers_;
}

}  // namespace quiz
