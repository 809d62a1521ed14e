// The game screen's round controller: one round of one main category, a question per concept in shuffled
// order. Each question spawns its bubbles, speaks the concept at its speech step, judges the freed token
// by its picture and moves on three seconds later; the last answer brings the result dialog.
#pragma once

#include "content/process_state.h"
#include "engine/component.h"
#include "engine/layout.h"
#include "engine/object.h"
#include "engine/sound.h"
#include "quiz/question_order.h"

#include <array>
#include <string>
#include <vector>

namespace quiz {

class MainScript : public engine::Behaviour, public state::MainScript {
 public:
  using engine::Behaviour::start;

  static constexpr int kSpawnSteps = 50;
  static constexpr double kSpawnInterval = 0.1111;
  static constexpr double kFeedbackSeconds = 3;

  engine::TemplateRef objectPrefab;
  std::array<engine::ObjectRef, 5> objectX;
  bool pressPlaySoundButton = false;
  int animNumber = 0;
  int count = 0;
  int kavramCount = 0;
  int bubbleCount = 0;
  int answeredCount = 0;
  int answeredCountIndex = 0;
  std::vector<int> answeredCounts;
  int correctAnsweredCount = 0;
  std::vector<int> randoms;
  engine::TemplateRef priceDialogPrefab;

  void onStart() override;
  void onBack() override;
  void describe(engine::Members& m) override;

  void startAnimation(int number);
  engine::Sequence start(int number);
  void playsubCategory();
  engine::Sequence checkSoundIsFinished();
  void NextQuestion(engine::Object* obj);
  engine::Sequence next(engine::ObjectRef obj);
  void openPriceDialog();
  void backToCategoryScreen();
  void buttonClick(engine::Object* buttonObject);

  // The speech step of a question: 5 x max(bubbleCount, 4) + 1.
  int speechStep() const { return 5 * std::max(bubbleCount, 4) + 1; }
  // The picture name a right answer shows: the base name of the asked concept's imageFileName.
  std::string expectedPictureName() const;

 private:
  const Concepts& concepts() const;
  const content::CategoryModel::SubCategory* askedConcept() const;

  engine::Sequence setUpRound();
  void createRandoms();
  int findIndex(int id) const;
  template <class T>
  std::vector<T> Shuffle(std::vector<T>& list);

  engine::Sequence createBubble(int slot, int kind);
  engine::Sequence showConceptPicture(engine::ObjectRef picture, content::CategoryModel::SubCategory shown);
  engine::Sequence speakConcept();
  engine::Sequence playSpeech(std::string resource, std::string fileName);
  void showScore();
  void endRound();
  engine::SoundPlayer& soundPlayer();
};

// The main category being played: entry `category_number` of the current level, or null when there is no
// current level or the level has no such entry.
const content::CategoryModel::MainCategory* currentMainCategory();

// Opens the exit dialog of the screen (the object named "CloseDialog"), as the back key and the result
// dialog's menu button do.
void openExitDialog();

}  // namespace quiz
