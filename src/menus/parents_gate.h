// The parents' gate: a sum with a two-digit answer, shown in digits, to be typed on a keypad. A young child
// does not get past it by chance; a grown-up does in a few seconds. Whoever puts the gate before something
// says what follows the right answer and what follows a wrong one (the parents' corner opens its settings
// or closes; a link out of the game opens or is not followed).
#pragma once

#include "content/catalogue.h"
#include "engine/scene/component.h"
#include "engine/scene/layout.h"
#include "engine/scene/object.h"

#include <functional>
#include <string>

namespace menus {

// The parents' texts in the current language (English's where a served catalogue lacks them).
content::Language parentsTexts();

class ParentsGate : public engine::Behaviour {
 public:
  // The sum adds two numbers from 2 to 9 whose sum has two digits.
  static constexpr int kSmallestAddend = 2;
  static constexpr int kLargestAddend = 9;

  engine::ObjectRef title;
  engine::ObjectRef sum;
  engine::ObjectRef typed;

  // Set by whoever puts the gate before something; the gate takes no more digits once answered.
  std::function<void()> passed;
  std::function<void()> refused;

  void describe(engine::Members& m) override;
  void onStart() override;

  void typeDigit(int digit);

  // For the tests and the screenshots.
  int expectedAnswer() const { return firstAddend_ + secondAddend_; }
  bool answered() const { return answered_; }

 private:
  void drawSum();

  int firstAddend_ = 0;
  int secondAddend_ = 0;
  std::string typed_;
  bool answered_ = false;
};

// A gate of its own, over the screen, before a link out of the game. Passed, it goes and what it guards
// follows; a wrong answer, its close button or the back key only close it.
class ParentsGateDialog : public engine::Behaviour {
 public:
  engine::ObjectRef gate;

  void describe(engine::Members& m) override;
  void onStart() override;
  bool closeOnBack() override;
  void close();

  // Opens the gate from `dialogTemplate` in `layer`; `passed` runs once its sum is answered right.
  static void ask(const engine::TemplateRef& dialogTemplate, const engine::ObjectRef& layer,
                  std::function<void()> passed);

 private:
  std::function<void()> passed_;
};

}  // namespace menus
