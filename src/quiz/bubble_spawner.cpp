/*
 * Brings out a question's bubbles over a fixed number of steps. spawn() starts one run, which
 * makes an answer bubble at the first step of each group of kStepsPerAnswer and, on the steps
 * between, the decorations the setup allows, telling the screen through its callbacks. The bubbles
 * join the setup's group, from which answerBubbles() picks those that can still be popped. The two
 * place functions are plain arithmetic on an area's corners.
 */
#include "quiz/bubble_spawner.h"

#include "content/media_cache.h"
#include "engine/interface/animator.h"

#include <algorithm>

namespace quiz {
namespace {

// The corners of an area object's rectangle on the canvas (it is not turned); none for a missing one.
std::pair<engine::Vec2, engine::Vec2> canvasBox(const engine::ObjectRef& area) {
  engine::Object* object = area.get();
  // A box without size: all places worked out from it fall on kStart.
  if (!object) return {BubbleSpawner::kStart.xy(), BubbleSpawner::kStart.xy()};
  engine::Transform2D toCanvas = object->localToCanvas();
  return {toCanvas.apply(object->rectMin()), toCanvas.apply(object->rectMax())};
}

}  // namespace

void BubbleSpawner::spawn(std::vector<content::Concept> answers, int speechStep) {
  stopped_ = false;
  step_ = 0;
  // The raised number ends an earlier run: it no longer matches when that run next tests its loop,
  // so two questions never go on making bubbles side by side.
  owner_.start(run(std::move(answers), speechStep, ++question_));
}

engine::Sequence BubbleSpawner::run(std::vector<content::Concept> answers, int speechStep, int question) {
  auto [answersMin, answersMax] = canvasBox(setup_.answerArea);
  std::vector<engine::Vec2> places = answerPlaces(answers.size(), answersMin, answersMax);
  std::size_t shown = 0;
  int decorations = 0;
  for (int step = 0; step < kSteps && question == question_; ++step) {
    // Tested at the start of a step, so a stop during the wait takes effect before another bubble
    // is made. step_ then stands past the last step.
    if (stopped_) {
      step_ = kSteps;
      co_return;
    }
    step_ = step;
    int path = step % kStepsPerAnswer;
    if (path == 0) {
      // This also passes over the speech test below, so speechStep has to be a step that is not
      // skipped.
      if (shown == answers.size()) continue;  // no answer left: the step takes no time
      if (setup_.bubbleMade) setup_.bubbleMade();
      // The next step waits until this answer's picture is there, so a slow download delays the
      // bubbles after it.
      co_await makeAnswer(answers[shown], places[shown]);
      ++shown;
    } else if (shared::BubbleKind kind = shared::decorationKind(path);
               std::find(setup_.decorationKinds.begin(), setup_.decorationKinds.end(), kind) !=
               setup_.decorationKinds.end()) {
      if (setup_.bubbleMade) setup_.bubbleMade();
      makeDecoration(kind, decorations++);
    }
    if (step == speechStep && setup_.speechStepReached) setup_.speechStepReached();
    co_await engine::wait(kStepSeconds);
  }
}

shared::Bubble* BubbleSpawner::makeBubble(const engine::ObjectRef& layer, engine::Vec2 place) {
  engine::Object* parent = layer.get();
  shared::Bubble* bubble = parent ? shared::makeBubble(setup_.bubbleTemplate, *parent) : nullptr;
  if (!bubble) return nullptr;
  bubble->join(setup_.group);
  bubble->object().setLocalPosition(kStart);
  // The entry clip moves the body within the bubble, from the avatar's hands to the place.
  if (auto* entry = bubble->object().get<engine::Animator>()) {
    // The offset is measured from the start position, so the bubble has to be put at kStart before
    // this is worked out.
    engine::Vec2 within = place - bubble->object().canvasPosition();
    entry->setMark(kPlaceMark, {within.x, within.y});
  }
  return bubble;
}

engine::Sequence BubbleSpawner::makeAnswer(const content::Concept& shown, engine::Vec2 place) {
  shared::Bubble* bubble = makeBubble(setup_.layer, place);
  if (!bubble) co_return;
  engine::ObjectRef made(&bubble->object());
  co_await content::showPicture(bubble->picture, content::conceptPicture(shown));
  // The screen goes on while a picture downloads: the bubble may be gone by now.
  if (auto* waited = made ? made->get<shared::Bubble>() : nullptr) waited->setOff(shared::BubbleKind::Answer, 0.01f, 1);
}

void BubbleSpawner::makeDecoration(shared::BubbleKind kind, int index) {
  auto [areaMin, areaMax] = canvasBox(setup_.decorationArea);
  if (shared::Bubble* bubble = makeBubble(setup_.decorationLayer, decorationPlace(index, areaMin, areaMax)))
    bubble->setOff(kind, 0.01f, 1);
}

// Popped bubbles and those about to be destroyed can still be members of the group, so they are
// left out here.
std::vector<shared::Bubble*> BubbleSpawner::answerBubbles() const {
  std::vector<shared::Bubble*> bubbles;
  for (const engine::ObjectRef& member : setup_.group->members)
    if (auto* bubble = member ? member->get<shared::Bubble>() : nullptr)
      if (bubble->kind() == shared::BubbleKind::Answer && !bubble->popped() && !member->destroyPending())
        bubbles.push_back(bubble);
  return bubbles;
}

std::vector<engine::Vec2> answerPlaces(std::size_t count, engine::Vec2 areaMin, engine::Vec2 areaMax) {
  constexpr std::size_t kPerRow = 3;
  std::size_t rows = (count + kPerRow - 1) / kPerRow;
  engine::Vec2 middle = (areaMin + areaMax) * 0.5f;
  // A cell is a third of the area both ways, even with fewer than three rows; the rows are
  // centred, so up to nine bubbles have their middles inside the area.
  engine::Vec2 cell = (areaMax - areaMin) * (1.0f / kPerRow);
  std::vector<engine::Vec2> places;
  for (std::size_t row = 0; row < rows; ++row) {
    // The first rows take the odd bubble: 3 + 2 for five, 3 + 2 + 2 for seven.
    std::size_t left = count - places.size(), rowsLeft = rows - row;
    // Rounds up what is left over the rows left. Five bubbles in a 300 by 300 area around 0 give
    // three at x -100, 0, 100 and y 50, then two at x -50, 50 and y -50.
    std::size_t inRow = (left + rowsLeft - 1) / rowsLeft;
    float y = middle.y + cell.y * (static_cast<float>(rows - 1) / 2 - static_cast<float>(row));
    for (std::size_t column = 0; column < inRow; ++column)
      places.push_back({middle.x + cell.x * (static_cast<float>(column) - static_cast<float>(inRow - 1) / 2), y});
  }
  return places;
}

engine::Vec2 decorationPlace(int index, engine::Vec2 areaMin, engine::Vec2 areaMax) {
  constexpr int kColumns = 7, kRows = 2;
  // Steps of three through seven columns give 0, 3, 6, 2, 5, 1, 4 while the rows alternate, so
  // neighbours in time appear apart and a cell is used again only after 14 decorations. In a 700
  // by 200 area from 0, index 1 lands at 350, 150, the middle of its cell.
  int column = index * 3 % kColumns, row = index % kRows;
  engine::Vec2 cell{(areaMax.x - areaMin.x) / kColumns, (areaMax.y - areaMin.y) / kRows};
  return {areaMin.x + cell.x * (static_cast<float>(column) + 0.5f),
          areaMin.y + cell.y * (static_cast<float>(row) + 0.5f)};
}

}  // namespace quiz
