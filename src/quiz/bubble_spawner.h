// Sends up a question's bubbles: fifty steps 0.1111 s apart, an answer bubble at every fifth step while
// the question has answers left to show and decoration bubbles between them, every bubble in the round's
// group. At the speech step the question opens. A step whose answer picture is not at hand waits for it,
// while frames go on. An accepted pop ends the spawning.
//
// Each answer bubble has a place of its own in the answer area, spread over its width (answerPlaces), to
// which its entry clip takes it. Decoration bubbles go to places scattered over an area of their own, clear
// of the answer area (decorationPlace), and are drawn behind the answer bubbles, in a layer of their own.
// Only the decoration kinds the screen names are sent up; the steps of the others still take their time,
// so the question's timing stays.
#pragma once

#include "content/catalogue.h"
#include "engine/scene/component.h"
#include "engine/scene/layout.h"
#include "shared/bubble.h"
#include "shared/bubble_group.h"

#include <functional>
#include <memory>
#include <vector>

namespace quiz {

class BubbleSpawner {
 public:
  static constexpr int kSteps = 50;
  // Every fifth step, from the first on, is an answer's; the four between bring decoration paths 1 to 4.
  static constexpr int kStepsPerAnswer = 5;
  static constexpr double kStepSeconds = 0.1111;
  // Every bubble starts here, by the avatar's hands, and its entry clip takes it on.
  static constexpr engine::Vec3 kStart{-411.83f, 471.28f, 0};

  // The entry clip's mark that a bubble's place is given as.
  static constexpr const char* kPlaceMark = "place";

  // What the spawner works with: the owner's template, layers, answer area and decoration kinds (as its
  // layout sets them), the group its bubbles join, and what it tells the owner.
  struct Setup {
    const engine::TemplateRef& bubbleTemplate;
    const engine::ObjectRef& layer;
    const engine::ObjectRef& decorationLayer;
    const engine::ObjectRef& answerArea;
    const engine::ObjectRef& decorationArea;
    const std::vector<shared::BubbleKind>& decorationKinds;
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
  engine::Sequence makeAnswer(const content::Concept& shown, engine::Vec2 place);
  void makeDecoration(shared::BubbleKind kind, int index);
  shared::Bubble* makeBubble(const engine::ObjectRef& layer, engine::Vec2 place);

  engine::Behaviour& owner_;
  Setup setup_;
  int question_ = 0;
  int step_ = 0;
  bool stopped_ = false;
};

// Where the answer bubbles of a question stand, in canvas units: rows of at most three, as many rows as
// they need, the first row filled first; each bubble in the middle of a cell of a grid of three columns and
// three rows over the area, the rows together in the area's middle, a row of fewer bubbles centred.
std::vector<engine::Vec2> answerPlaces(std::size_t count, engine::Vec2 areaMin, engine::Vec2 areaMax);
// Where the question's decoration bubble `index` goes: one of seven columns and two rows of the area, in
// an order that scatters those that come one after the other.
engine::Vec2 decorationPlace(int index, engine::Vec2 areaMin, engine::Vec2 areaMax);

}  // namespace quiz
