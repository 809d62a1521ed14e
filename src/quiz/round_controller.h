// The game screen's round: one quiz, a question per concept in shuffled order. A question draws its answer
// slate, shows the concept's word and lets the spawner send up its bubbles; at the speech step the concept
// is spoken and the answer bubbles may be popped. The freed picture is judged by its name, the mark and
// the score follow, and three seconds later the next question starts. After a wrong answer the right
// answer's bubble stays up, glowing, and its word is said once more in those seconds, unless the parents'
// corner has switched that off. After the last answer the result dialog comes, and a round without a wrong
// answer earns its slot of the reward wheel.
//
// A concept whose picture can be had neither from the game's resources nor from the media cache when its
// question comes is left out of the round: it counts neither right nor wrong, the round's count shrinks by
// one, and it is offered as no answer beside another concept either. So every question can be answered and
// every round can be perfect, also offline with media that were never fetched.
#pragma once

#include "content/catalogue.h"
#include "content/events.h"
#include "engine/scene/component.h"
#include "engine/scene/layout.h"
#include "engine/scene/object.h"
#include "quiz/bubble_spawner.h"
#include "quiz/concept_speech.h"
#include "quiz/question_order.h"
#include "shared/bubble.h"
#include "shared/bubble_group.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quiz {

class RoundController : public engine::Behaviour {
 public:
  static constexpr double kFeedbackSeconds = 3;
  // After a wrong answer's sound, the right answer's word.
  static constexpr double kRightWordSeconds = 1;

  engine::TemplateRef bubbleTemplate;
  engine::TemplateRef resultDialogTemplate;
  engine::TemplateRef priceDialogTemplate;  // none until the rewards are built
  engine::ObjectRef bubbleLayer;            // the answer bubbles, behind the controls
  engine::ObjectRef decorationLayer;        // the decoration bubbles, behind the answer bubbles
  engine::ObjectRef answerArea;             // where the answer bubbles of a question are spread
  engine::ObjectRef decorationArea;         // where the decoration bubbles float, clear of the answer area
  // The decoration kinds sent up.
  std::vector<shared::BubbleKind> decorationKinds;
  engine::ObjectRef tokenLayer;   // where popped pictures fall
  engine::ObjectRef dialogLayer;  // in front of everything but the exit dialog
  engine::ObjectRef quizName;
  engine::ObjectRef conceptWord;
  engine::ObjectRef rightMark;
  engine::ObjectRef wrongMark;
  engine::ObjectRef score;
  engine::ObjectRef scoreFill;
  engine::ObjectRef floor;
  engine::ObjectRef exitDialog;
  engine::ObjectRef avatarChooser;

  RoundController();
  ~RoundController() override;

  void describe(engine::Members& m) override;
  void onStart() override;
  void onBack() override;

  void replayConcept();
  void openPriceDialog();
  void backToQuizzes();

  // Where the round stands, for autoplay and the tests.
  bool asking() const { return group_->popsOpen; }
  int conceptCount() const { return static_cast<int>(order_.size()); }
  int rightAnswers() const { return rightAnswers_; }
  const std::vector<int>& answerSlate() const { return slate_; }
  int spawnStep() const { return spawner_.step(); }
  bool priceDialogOpen() const { return static_cast<bool>(priceDialog_); }
  // From the last answer on, until an exit dialog opens.
  bool rewardButtonsLocked() const { return rewardButtonsLocked_; }
  std::vector<shared::Bubble*> answerBubbles() const { return spawner_.answerBubbles(); }
  // The speech step of a question: 5 x max(bubbleCount, 4) + 1.
  int speechStep() const { return 5 * std::max(bubbleCount_, 4) + 1; }
  // The picture name a right answer shows: the base name of the asked concept's imageFileName.
  std::string expectedPictureName() const;

 private:
  const Concepts& concepts() const;
  const content::Concept* askedConcept() const;

  void openExitDialog();
  bool gameCovered() const;
  engine::Sequence playRound();
  engine::Sequence askQuestion();
  engine::SequenceOf<bool> pictureAtHand(content::Concept shown);
  void leaveOutAskedConcept();
  engine::Sequence drawAnswerSlate();
  Concepts answerableConcepts() const;
  void openQuestion();
  void answerPopped();
  void silenceFloor();
  engine::Sequence judge(engine::ObjectRef token);
  shared::Bubble* rightAnswerBubble() const;
  void showRightAnswer();
  void burstRightAnswer();
  void showMarks(bool right, bool wrong);
  void showScore();
  void endRound();
  void storeWheelSlot();
  void lockRewardButtons();

  std::shared_ptr<shared::BubbleGroup> group_ = std::make_shared<shared::BubbleGroup>();
  BubbleSpawner spawner_;
  ConceptSpeech speech_;
  std::vector<int> order_;  // the concepts' ids in the order they are asked
  std::size_t asked_ = 0;   // the asked concept's place in the order
  std::vector<int> slate_;
  std::set<int> pictured_;     // concepts whose pictures came this round
  std::set<int> unavailable_;  // concepts whose pictures could not be had: left out
  int bubbleCount_ = 0;
  int rightAnswers_ = 0;
  engine::ObjectRef priceDialog_;
  bool rewardButtonsLocked_ = false;
  content::Subscription buttonsLock_;
  // Whether this screen's market is open, from its own events: nothing of it outlives the screen.
  bool marketOpen_ = false;
  content::Subscription marketOpened_;
  content::Subscription marketClosed_;
};

}  // namespace quiz
