#include "quiz/autoplay.h"

#include "engine/image.h"
#include "quiz/bubble_script.h"
#include "quiz/main_script.h"

namespace quiz {
namespace {

std::string pictureName(engine::Object& root) {
  engine::Object* picture = pictureOf(&root);
  auto* image = picture ? picture->get<engine::Image>() : nullptr;
  return image && image->picture ? image->picture->name() : std::string();
}

}  // namespace

void Autoplay::advance(engine::Object& scene, double) {
  if (!state::MainScript::pressBubble) return;
  engine::Object* controller = scene.findByTag("MainController");
  engine::Object* canvas = scene.findByTag("canvas");
  auto* round = controller ? controller->get<MainScript>() : nullptr;
  if (!round || !canvas) return;
  bool wantRight = pattern_[static_cast<std::size_t>(answers_) % pattern_.size()] == 'R';
  std::string expected = round->expectedPictureName();
  engine::Object* choice = nullptr;
  for (std::size_t i = 0; i < canvas->childCount(); ++i) {
    engine::Object* bubble = canvas->child(i);
    if (bubble->name() != "BubblePrefab_Main") continue;
    if (!choice) choice = bubble;  // a question with one answer bubble has no wrong one to pop
    if ((pictureName(*bubble) == expected) == wantRight) {
      choice = bubble;
      break;
    }
  }
  auto* bubble = choice && choice->child(0) ? choice->child(0)->get<bubbleScript>() : nullptr;
  if (!bubble) return;
  bubble->DestroyBubblewithoutKavram(choice);
  ++answers_;
}

}  // namespace quiz
