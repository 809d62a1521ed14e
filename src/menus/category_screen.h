// The category screen: the chosen level's name and its quizzes, section music, a decoration wave, then
// the preset bubbles burst open one after the other. A tap speaks the quiz's name and opens the game
// screen two seconds later; the back key and the back button return to the level screen.
#pragma once

#include "content/catalogue.h"
#include "content/events.h"
#include "engine/media/sound.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/layout.h"

#include <array>
#include <vector>

namespace menus {

// A quiz's button: it floats (its animator) and takes the tap; the preset bubble inside it shows the
// quiz's name and picture.
struct QuizButton {
  engine::ObjectRef button;
  engine::ObjectRef bubble;
  engine::ObjectRef name;
  engine::ObjectRef picture;
  static constexpr std::array references{engine::ReferenceMember<QuizButton>{"button", &QuizButton::button},
                                         engine::ReferenceMember<QuizButton>{"bubble", &QuizButton::bubble},
                                         engine::ReferenceMember<QuizButton>{"name", &QuizButton::name},
                                         engine::ReferenceMember<QuizButton>{"picture", &QuizButton::picture}};
};

class CategoryScreen : public engine::Behaviour {
 public:
  static constexpr double kSecondsToTheGame = 2;

  engine::TemplateRef bubbleTemplate;
  engine::TemplateRef priceDialogTemplate;  // none until the rewards are built
  engine::ObjectRef decorationLayer;
  engine::ObjectRef levelName;
  engine::ObjectRef dialogLayer;
  std::vector<QuizButton> quizzes;

  void describe(engine::Members& m) override;
  void onStart() override;
  void onBack() override;

  void openQuiz(int quiz);  // 1-based, as the buttons count
  void backToLevels();
  void openPriceDialog();

  bool priceDialogOpen() const { return static_cast<bool>(priceDialog_); }
  engine::SoundPlayer* music() const { return music_; }

 private:
  void showQuizzes();
  engine::Sequence playMusic();
  engine::Sequence showBubbles();
  engine::Sequence burstOpenLater(std::size_t quiz);
  engine::Sequence announceAndOpen(content::Quiz quiz);
  void swapMusicVolume();

  engine::SoundPlayer* music_ = nullptr;
  bool quizChosen_ = false;
  engine::ObjectRef priceDialog_;
  // The market's music takes the place of this screen's while it is open.
  content::Subscription marketOpened_;
  content::Subscription marketClosed_;
};

}  // namespace menus
