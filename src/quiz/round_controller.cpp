#include "quiz/round_controller.h"

#include "content/events.h"
#include "content/game_session.h"
#include "content/media_cache.h"
#include "content/parents_settings.h"
#include "content/rewards.h"
#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "engine/media/sound.h"
#include "engine/scene/runtime.h"
#include "quiz/bounce_floor.h"
#include "quiz/result_dialog.h"
#include "shared/exit_dialog.h"

namespace quiz {
namespace {

const Concepts kNoConcepts;

// Where the shuffles start from: the local clock's second, as on a device, or the number the run was given
// (--seed), so that a repeated run asks the same questions in the same order.
ClockSecond reseedValue() {
  return [] {
    engine::Runtime& run = engine::runtime();
    return run.options().seedFixed ? static_cast<int>(run.options().seed) : run.app().localClockSecond();
  };
}

// How a freed picture moves by its quiz: hanging, rising or falling.
float tokenGravityScale(const content::Quiz& quiz) {
  if (quiz.categoryAnimationType == "stay") return 0;
  if (quiz.categoryAnimationType == "up") return -0.8f;
  return 1;
}

// The name of the picture an object shows, by which answers are judged; "" for none.
std::string pictureNameOf(const engine::ObjectRef& shown) {
  auto* image = shown ? shown->get<engine::Image>() : nullptr;
  return image && image->picture ? image->picture->name() : std::string();
}

}  // namespace

RoundController::RoundController()
    : spawner_(*this, {.bubbleTemplate = bubbleTemplate,
                       .layer = bubbleLayer,
                       .decorationLayer = decorationLayer,
                       .answerArea = answerArea,
                       .decorationArea = decorationArea,
                       .decorationKinds = decorationKinds,
                       .group = group_,
                       .bubbleMade = [this] { silenceFloor(); },
                       .speechStepReached = [this] { openQuestion(); }}),
      speech_(*this, [this] { return gameCovered(); }) {
  group_->popped = [this] { answerPopped(); };
  group_->tokenHandedOver = [this](engine::Object& token) { start(judge(engine::ObjectRef(&token))); };
}

// The bubbles hold the group past this controller only while their scene is torn down; they must not
// call into it then.
RoundController::~RoundController() {
  group_->popped = nullptr;
  group_->tokenHandedOver = nullptr;
}

void RoundController::describe(engine::Members& m) {
  m.required("bubbleTemplate", bubbleTemplate);
  m.required("resultDialogTemplate", resultDialogTemplate);
  m.field("priceDialogTemplate", priceDialogTemplate);
  m.required("bubbleLayer", bubbleLayer);
  m.required("decorationLayer", decorationLayer);
  m.required("answerArea", answerArea);
  m.required("decorationArea", decorationArea);
  m.field("decorationKinds", decorationKinds);
  m.required("tokenLayer", tokenLayer);
  m.required("dialogLayer", dialogLayer);
  m.required("quizName", quizName);
  m.required("conceptWord", conceptWord);
  m.required("rightMark", rightMark);
  m.required("wrongMark", wrongMark);
  m.required("score", score);
  m.required("scoreFill", scoreFill);
  m.required("floor", floor);
  m.required("exitDialog", exitDialog);
  m.required("avatarChooser", avatarChooser);
  m.operation("replayConcept", this, &RoundController::replayConcept);
  m.operation("openPriceDialog", this, &RoundController::openPriceDialog);
  m.operation("backToQuizzes", this, &RoundController::backToQuizzes);
}

const Concepts& RoundController::concepts() const {
  const content::Quiz* quiz = content::session().currentQuiz();
  return quiz ? quiz->subCategories : kNoConcepts;
}

const content::Concept* RoundController::askedConcept() const {
  if (asked_ >= order_.size()) return nullptr;
  int index = indexOfConcept(concepts(), order_[asked_]);
  return index < 0 ? nullptr : &concepts()[static_cast<std::size_t>(index)];
}

std::string RoundController::expectedPictureName() const {
  const content::Concept* asked = askedConcept();
  return asked ? engine::baseName(asked->imageFileName) : std::string();
}

void RoundController::onStart() {
  buttonsLock_ = content::subscribe<content::RewardButtonsLocked>(
      [this](const content::RewardButtonsLocked& lock) { rewardButtonsLocked_ = lock.locked; });
  marketOpened_ =
      content::subscribe<content::MarketOpened>([this](const content::MarketOpened&) { marketOpen_ = true; });
  marketClosed_ =
      content::subscribe<content::MarketClosed>([this](const content::MarketClosed&) { marketOpen_ = false; });
  start(playRound());
}

void RoundController::lockRewardButtons() { content::publish(content::RewardButtonsLocked{true}); }

engine::Sequence RoundController::playRound() {
  content::GameSession& game = content::session();
  if (!content::avatarChooserOffered()) engine::setActive(avatarChooser, false);
  group_->tokenParent = tokenLayer;
  silenceFloor();

  const content::Quiz* quiz = game.currentQuiz();
  bubbleCount_ = heldBubbleCount(quiz ? quiz->bubbleCount : 1, concepts().size());
  group_->tokenGravityScale = quiz ? tokenGravityScale(*quiz) : 1;
  std::vector<int> ids;
  for (const content::Concept& c : concepts()) ids.push_back(c.id);
  order_ = shuffled(ids, engine::runtime().random(), reseedValue());
  asked_ = 0;
  showScore();
  engine::setLabelText(quizName.get(), quiz ? quiz->name : "");

  if (game.announceQuizAtRoundStart && quiz)
    if (engine::SoundClipRef name = co_await content::quizNameSpeech(*quiz))
      engine::soundPlayerOf(object()).playOneShot(name);
  game.announceQuizAtRoundStart = true;
  // A quiz without concepts has nothing to ask: its result follows at once.
  if (order_.empty()) {
    lockRewardButtons();
    endRound();
    co_return;
  }
  co_await askQuestion();
}

engine::Sequence RoundController::askQuestion() {
  while (const content::Concept* asked = askedConcept()) {
    if (co_await pictureAtHand(*asked)) break;
    leaveOutAskedConcept();
  }
  const content::Concept* asked = askedConcept();
  if (!asked) {
    // The concepts that were left to ask have all been left out.
    lockRewardButtons();
    endRound();
    co_return;
  }
  co_await drawAnswerSlate();
  Concepts offered = answerableConcepts();
  std::vector<content::Concept> answers;
  for (int id : slate_)
    if (int index = indexOfConcept(offered, id); index >= 0)
      answers.push_back(offered[static_cast<std::size_t>(index)]);
  asked = askedConcept();
  engine::setLabelText(conceptWord.get(), asked ? asked->name : "");
  group_->popsOpen = false;
  speech_.hold();
  spawner_.spawn(std::move(answers), speechStep());
}

engine::SequenceOf<bool> RoundController::pictureAtHand(content::Concept shown) {
  if (pictured_.count(shown.id)) co_return true;
  if (unavailable_.count(shown.id)) co_return false;
  bool had = static_cast<bool>(co_await content::conceptPicture(shown));
  (had ? pictured_ : unavailable_).insert(shown.id);
  if (!had)
    engine::log().warn("the picture " + shown.imageFileName + " of \"" + shown.name +
                       "\" cannot be had; left out of this round");
  co_return had;
}

void RoundController::leaveOutAskedConcept() {
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(asked_));
  showScore();
}

// Draws until every answer on the slate has its picture; each draw that meets one without leaves that
// concept out of the next, so it ends.
engine::Sequence RoundController::drawAnswerSlate() {
  for (bool complete = false; !complete;) {
    const content::Concept* asked = askedConcept();
    slate_ = quiz::answerSlate(answerableConcepts(), asked ? asked->id : 0, bubbleCount_, engine::runtime().random(),
                               reseedValue());
    complete = true;
    for (int id : slate_) {
      int index = indexOfConcept(concepts(), id);
      if (index >= 0 && !co_await pictureAtHand(concepts()[static_cast<std::size_t>(index)])) complete = false;
    }
  }
}

Concepts RoundController::answerableConcepts() const {
  Concepts answerable;
  for (const content::Concept& c : concepts())
    if (!unavailable_.count(c.id)) answerable.push_back(c);
  return answerable;
}

void RoundController::openQuestion() {
  group_->popsOpen = true;
  speech_.open(askedConcept());
}

void RoundController::answerPopped() {
  spawner_.stop();
  speech_.close();
  // Told before the other bubbles burst: a wrong pop leaves the right answer up, to be shown while the
  // wrong one is judged. The switch is read at each pop, so the corner's change holds from the next one.
  if (content::showRightAnswerOn(engine::runtime().settings()))
    if (shared::Bubble* right = rightAnswerBubble()) group_->spared = engine::ObjectRef(&right->object());
  if (auto* bounces = floor ? floor->get<BounceFloor>() : nullptr) bounces->hearBounces();
}

void RoundController::silenceFloor() {
  if (auto* bounces = floor ? floor->get<BounceFloor>() : nullptr) bounces->silence();
}

engine::Sequence RoundController::judge(engine::ObjectRef token) {
  bool right = pictureNameOf(token) == expectedPictureName();
  if (right) ++rightAnswers_;
  showMarks(right, !right);
  engine::soundPlayerOf(object()).playOneShot(engine::soundClip(right ? "Sounds/true" : "Sounds/false"));
  if (!right) showRightAnswer();
  // The next concept is asked from here on; the last one stays.
  bool last = asked_ + 1 >= order_.size();
  if (!last) ++asked_;
  if (last) lockRewardButtons();
  showScore();
  co_await engine::wait(kFeedbackSeconds);
  showMarks(false, false);
  burstRightAnswer();
  if (last)
    endRound();
  else
    start(askQuestion());
  if (engine::Object* judged = token.get()) judged->destroy();
}

// The unpopped answer bubble that shows the asked concept.
shared::Bubble* RoundController::rightAnswerBubble() const {
  for (shared::Bubble* bubble : spawner_.answerBubbles())
    if (pictureNameOf(bubble->picture) == expectedPictureName()) return bubble;
  return nullptr;
}

void RoundController::showRightAnswer() {
  auto* right = group_->spared ? group_->spared->get<shared::Bubble>() : nullptr;
  const content::Concept* asked = askedConcept();
  if (!right || !asked) return;
  right->showHighlight();
  speech_.sayOnceMore(*asked, kRightWordSeconds);
}

void RoundController::burstRightAnswer() {
  if (auto* right = group_->spared ? group_->spared->get<shared::Bubble>() : nullptr) right->burst();
  group_->spared = {};
}

void RoundController::showMarks(bool right, bool wrong) {
  engine::setActive(rightMark, right);
  engine::setActive(wrongMark, wrong);
}

void RoundController::showScore() {
  int count = conceptCount();
  engine::setLabelText(score.get(), std::to_string(rightAnswers_) + "/" + std::to_string(count));
  if (auto* fill = scoreFill ? scoreFill->get<engine::Image>() : nullptr)
    fill->fillAmount = count > 0 ? static_cast<float>(rightAnswers_) / static_cast<float>(count) : 0;
}

void RoundController::endRound() {
  if (engine::Object* layer = dialogLayer.get()) {
    engine::Object& dialog = engine::runtime().instantiate(*resultDialogTemplate.layout, *layer);
    if (auto* result = dialog.get<ResultDialog>())
      result->show(rightAnswers_, conceptCount() - rightAnswers_, exitDialog);
  }
  // After the dialog is made, so that it shows the slot lighting up and the packet it may bring. A quiz
  // without concepts asked nothing, so it earns nothing either.
  if (conceptCount() > 0 && rightAnswers_ == conceptCount()) storeWheelSlot();
  engine::soundPlayerOf(object()).playOneShot(engine::soundClip("Sounds/tebrikler"));
}

void RoundController::storeWheelSlot() {
  engine::Settings& settings = engine::runtime().settings();
  const content::GameSession& game = content::session();
  const content::Place& place = game.place();
  int slot = content::wheelSlotOf(place.level, place.quiz);
  content::earnSlot(settings, place.language, slot);
  content::publish(content::SlotEarned{place.language, slot});
}

void RoundController::onBack() { openExitDialog(); }

bool RoundController::gameCovered() const {
  const auto* exit = exitDialog ? exitDialog->get<shared::ExitDialog>() : nullptr;
  return (exit && exit->shown()) || priceDialogOpen() || marketOpen_;
}

void RoundController::openExitDialog() {
  if (auto* dialog = exitDialog ? exitDialog->get<shared::ExitDialog>() : nullptr) dialog->open();
}

void RoundController::replayConcept() { speech_.replay(askedConcept()); }

void RoundController::openPriceDialog() {
  // Without its template there is no dialog that could close again, so nothing is opened.
  engine::Object* layer = dialogLayer.get();
  if (rewardButtonsLocked_ || priceDialogOpen() || !layer || !priceDialogTemplate) return;
  priceDialog_ = engine::ObjectRef(&engine::runtime().instantiate(*priceDialogTemplate.layout, *layer));
}

void RoundController::backToQuizzes() { content::openScene(content::Scene::Category); }

}  // namespace quiz
