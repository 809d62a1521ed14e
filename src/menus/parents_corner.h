// The parents' corner, reached from the level screen: the music's volume, the volume of speech and
// effects, the word-again switch, a way to the language screen, each language's earned slots and the
// packets, and a reset of all progress that asks twice. Every value is read from the stored settings when
// it is shown and written there when it is changed.
//
// A young child does not get in by chance: the corner's small button must be held for three seconds, and
// then a sum with a two-digit answer, shown in digits, must be typed on a keypad; a wrong answer closes the
// gate again. The corner covers the screen with a backdrop that takes every tap outside its panel.
#pragma once

#include "content/catalogue.h"
#include "engine/component.h"
#include "engine/layout.h"
#include "engine/object.h"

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

class ParentsCorner : public engine::Behaviour {
 public:
  // The gate's sum adds two numbers from 2 to 9 whose sum has two digits.
  static constexpr int kSmallestAddend = 2;
  static constexpr int kLargestAddend = 9;

  engine::ObjectRef gatePage;
  engine::ObjectRef gateTitle;
  engine::ObjectRef sum;
  engine::ObjectRef typed;
  engine::ObjectRef settingsPage;
  engine::ObjectRef title;
  engine::ObjectRef musicTitle;
  engine::ObjectRef soundTitle;
  engine::ObjectRef wordAgainTitle;
  engine::ObjectRef languageTitle;
  engine::ObjectRef progressTitle;
  engine::ObjectRef resetTitle;
  std::vector<engine::ObjectRef> musicSteps;  // step 0 (silent) to 4 (full)
  std::vector<engine::ObjectRef> soundSteps;
  engine::ObjectRef wordAgainOn;
  engine::ObjectRef wordAgainOff;
  engine::ObjectRef progressRows;
  engine::TemplateRef progressRowTemplate;
  std::vector<engine::ObjectRef> packetCounts;  // types 1 to 3
  engine::ObjectRef confirmation;
  engine::ObjectRef confirmationText;
  engine::ObjectRef confirmationYes;
  engine::ObjectRef confirmationNo;
  // Shown while the disk is full or read-only, so what the child earns is not being kept: a mark without
  // words for the parents (the log says it in words), never anything the child sees.
  engine::ObjectRef storageTroubleMark;

  void describe(engine::Members& m) override;
  void onStart() override;

  // The gate's keypad.
  void typeDigit(int digit);
  void close();
  // The settings.
  void setMusicVolume(int step);
  void setSoundVolume(int step);
  void switchWordAgain();
  void openLanguageScreen();
  // The reset: asked, asked again, then done; "no" at either question leaves everything as it was.
  void askReset();
  void confirmReset();
  void cancelReset();

  // For the tests and the screenshots: the gate's answer, whether the settings show, and how many times
  // the reset has been confirmed so far (0 while it is not being asked).
  int expectedAnswer() const { return firstAddend_ + secondAddend_; }
  bool settingsShown() const;
  int resetConfirmations() const { return resetConfirmations_; }

 private:
  void showTexts();
  void drawSum();
  void openSettings();
  void showSettings();
  void showVolume(const std::vector<engine::ObjectRef>& steps, int step);
  void showProgress();

  content::Language texts_;
  int firstAddend_ = 0;
  int secondAddend_ = 0;
  std::string typed_;
  int resetConfirmations_ = 0;
};

}  // namespace menus
