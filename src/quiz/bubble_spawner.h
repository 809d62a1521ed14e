// Sends up a question's bubbles: fifty steps 0.1111 s apart, an answer bubble at every fifth step while
// the question has answers left to show and decoration bubbles between them, every bubble in the round's
// group. At the speech step the question opens. A step whose answer picture is not at hand waits for it,
// while frames go on. An accepted pop ends the spawning.
#pragma once

#include "content/catalogue.h"
#include "engine/component.h"
#include "engine/layout.h"
#include "shared/bubble.h"
#include "shared/bubble_group.h"

#include <functional>
#include <memory>
#include <vector>

namespace quiz {

class BubbleSpawner {
 public:
  static constexpr int kSteps = 50;
  static constexpr double kStepSeconds = 0.1111;
  // Every bubble starts here, by the avatar's hands, and its entry clip takes it on.
  static constexpr engine::Vec3 kStart{-411.83f, 471.28f, 0};

  // What the spawner works with: the owner's template and layer (as its layout sets them), the group its
  // bubbles join, and what it tells the owner.
  struct Setup {
    const engine::TemplateRef& bubbleTemplate;
    const engine::ObjectRef& layer;
    std::shared_ptr<shared::BubbleGroup> group;
    std::function<void()> bubbleMade;
    std::function<void()> speechStepReached;
  };

  BubbleSpawner(engine::Behaviour& owner, Setup setup) : owner_(owner), setup_(std::move(setup)) {}

  // A question's bubbles; answer bubble j shows `answers[j]`.
  void spawn(std::vector<content::Concept> answers, int speechStep);
  // An answer was popped: no more bubbles for this question.
  void stop() { stopped_ = true; }

  // The step now under way (kSteps once a pop has ended the spawning).
  int step() const { return step_; }
  // The answer bubbles of the question that are up and not popped.
  std::vector<shared::Bubble*> answerBubbles() const;

 private:
  engine::Sequence run(std::vector<content::Concept> answers, int speechStep, int question);
  engine::Sequence makeBubble(int kind, const content::Concept* shown);

  engine::Behaviour& owner_;
  Setup setup_;
  int question_ = 0;
  int step_ = 0;
  bool stopped_ = false;
};

}  // namespace quiz
