// The parents' corner, reached from the level screen: the music's volume, the volume of speech and
// effects, the word-again and right-answer switches, a way to the language screen, each language's earned
// slots and the packets, and a reset of all progress that asks twice. Every value is read from the stored
// settings when it is shown and written there when it is changed.
//
// A young child does not get in by chance: the corner's small button must be held for three seconds, and
// then the parents' gate answered; a wrong answer closes the corner again. The corner covers the screen with
// a backdrop that takes every tap outside its panel.
#pragma once

#include "content/catalogue.h"
#include "engine/scene/component.h"
#include "engine/scene/layout.h"
#include "engine/scene/object.h"
#include "menus/parents_gate.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace menus {

// The level screen's small button that opens the corner once it has been held long enough; its ring
// fills while it is held.
class ParentsCornerButton : public engine::Behaviour {
 public:
  static constexpr double kHoldSeconds = 3;

  engine::ObjectRef ring;
  engine::TemplateRef cornerTemplate;
  engine::ObjectRef cornerLayer;

  void describe(engine::Members& m) override;
  void frame() override;
  bool wantsPointer() const override { return true; }
  void pointerDown(const engine::PointerEvent&) override;
  void pointerUp(const engine::PointerEvent&) override { letGo(); }
  void pointerExit(const engine::PointerEvent&) override { letGo(); }

  bool cornerOpen() const { return static_cast<bool>(corner_) && !corner_->destroyPending(); }

 private:
  void letGo();
  void showHold(float fill);

  std::optional<double> heldSince_;
  engine::ObjectRef corner_;
};

// One language's line in the corner: its flag, its name and its wheel's twelve slots.
class ParentsProgressRow : public engine::Behaviour {
 public:
  engine::ObjectRef flag;
  engine::ObjectRef name;
  std::vector<engine::ObjectRef> slots;  // slot s of the wheel

  void describe(engine::Members& m) override;
  void show(const content::Language& language, int languageIndex);
};

// The settings page, shown once the gate is passed.
class ParentsSettings : public engine::Behaviour {
 public:
  engine::ObjectRef musicTitle;
  engine::ObjectRef soundTitle;
  engine::ObjectRef wordAgainTitle;
  engine::ObjectRef rightAnswerTitle;
  engine::ObjectRef languageTitle;
  engine::ObjectRef progressTitle;
  engine::ObjectRef resetTitle;
  std::vector<engine::ObjectRef> musicSteps;  // step 0 (silent) to 4 (full)
  std::vector<engine::ObjectRef> soundSteps;
  engine::ObjectRef wordAgainOn;
  engine::ObjectRef wordAgainOff;
  engine::ObjectRef rightAnswerOn;
  engine::ObjectRef rightAnswerOff;
  engine::ObjectRef progressRows;
  engine::TemplateRef progressRowTemplate;
  std::vector<engine::ObjectRef> packetCounts;  // types 1 to 3
  // Shown while the disk is full or read-only, so what the child earns is not being kept: a mark without
  // words for the parents (the log says it in words), never anything the child sees.
  engine::ObjectRef storageTroubleMark;

  void describe(engine::Members& m) override;

  // Shows the page, with every language's row.
  void open();
  void setMusicVolume(int step);
  void setSoundVolume(int step);
  void switchWordAgain();
  void switchShowRightAnswer();
  void openLanguageScreen();
  void showProgress();

 private:
  void showTexts();
  void showSettings();
};

// The reset of all progress: asked, asked again, then done; "no" at either question leaves everything as
// it was.
class ResetQuestion : public engine::Behaviour {
 public:
  engine::ObjectRef text;
  engine::ObjectRef yes;
  engine::ObjectRef no;

  // Told once the progress is gone.
  std::function<void()> done;

  void describe(engine::Members& m) override;

  void ask();
  void confirm();
  void cancel();

  // For the tests: how many times the reset has been confirmed so far (0 while it is not being asked).
  int confirmations() const { return confirmations_; }

 private:
  content::Language texts_;
  int confirmations_ = 0;
};

// The corner itself: its title, the gate first, then the settings.
class ParentsCorner : public engine::Behaviour {
 public:
  engine::ObjectRef title;
  engine::ObjectRef gate;
  engine::ObjectRef settings;
  engine::ObjectRef resetQuestion;

  void describe(engine::Members& m) override;
  void onStart() override;

  void close();
  bool closeOnBack() override {
    close();
    return true;
  }

  // For the tests and the screenshots.
  ParentsGate* gatePage() const;
  ResetQuestion* reset() const;
  bool settingsShown() const;

 private:
  ParentsSettings* settingsPage() const;
  void openSettings();
};

}  // namespace menus
