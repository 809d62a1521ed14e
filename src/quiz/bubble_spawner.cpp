#include "quiz/bubble_spawner.h"

#include "content/media_cache.h"

namespace quiz {

void BubbleSpawner::spawn(std::vector<content::Concept> answers, int speechStep) {
  stopped_ = false;
  step_ = 0;
  owner_.start(run(std::move(answers), speechStep, ++question_));
}

engine::Sequence BubbleSpawner::run(std::vector<content::Concept> answers, int speechStep, int question) {
  std::size_t shown = 0;
  for (int step = 0; step < kSteps && question == question_; ++step) {
    if (stopped_) {
      step_ = kSteps;
      co_return;
    }
    step_ = step;
    bool answerStep = step % 5 == 0;
    if (answerStep && shown == answers.size()) continue;  // no answer left: the step takes no time
    co_await makeBubble(step % 5, answerStep ? &answers[shown] : nullptr);
    if (answerStep) ++shown;
    if (step == speechStep && setup_.speechStepReached) setup_.speechStepReached();
    co_await engine::wait(kStepSeconds);
  }
}

engine::Sequence BubbleSpawner::makeBubble(int kind, const content::Concept* shown) {
  engine::Object* layer = setup_.layer.get();
  if (!layer) co_return;
  if (setup_.bubbleMade) setup_.bubbleMade();
  shared::Bubble* bubble = shared::makeBubble(setup_.bubbleTemplate, *layer);
  if (!bubble) co_return;
  engine::ObjectRef made(&bubble->object());
  bubble->join(setup_.group);
  bubble->object().setLocalPosition(kStart);
  if (shown) co_await content::showPicture(bubble->picture, content::conceptPicture(*shown));
  // The screen goes on while a picture downloads: the bubble may be gone by now.
  if (auto* waited = made ? made->get<shared::Bubble>() : nullptr) waited->setOff(kind, 0.01f, 1);
}

std::vector<shared::Bubble*> BubbleSpawner::answerBubbles() const {
  std::vector<shared::Bubble*> bubbles;
  for (const engine::ObjectRef& member : setup_.group->members)
    if (auto* bubble = member ? member->get<shared::Bubble>() : nullptr)
      if (bubble->kind() == shared::Bubble::kAnswer && !bubble->popped() && !member->destroyPending())
        bubbles.push_back(bubble);
  return bubbles;
}

}  // namespace quiz
