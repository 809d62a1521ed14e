/*
 * Asks a sum and passes the result on through two callbacks. The gate draws its sum on start,
 * collects digits and calls passed or refused once, as soon as as many digits are typed as the
 * answer has. The dialog wraps such a gate: both callbacks close it, and a right answer then runs
 * what was handed to ask().
 */
#include "menus/parents_gate.h"

#include "content/game_session.h"
#include "engine/media/label.h"
#include "engine/scene/runtime.h"

#include <algorithm>

namespace menus {

content::Language parentsTexts() {
  const content::GameSession& game = content::session();
  if (!game.catalogue()) return {};
  return content::parentsCornerTexts(*game.catalogue(), static_cast<std::size_t>(game.place().language));
}

void ParentsGate::describe(engine::Members& m) {
  m.required("title", title);
  m.required("sum", sum);
  m.required("typed", typed);
  m.operation("typeDigit", this, &ParentsGate::typeDigit);
}

void ParentsGate::onStart() {
  engine::setLabelText(title.get(), parentsTexts().parentsGateTitle);
  drawSum();
}

void ParentsGate::drawSum() {
  engine::Random& random = engine::runtime().random();
  // Two digits to type: one tap on a key, or a few at random, does not get through.
  firstAddend_ = random.range(kSmallestAddend, kLargestAddend + 1);
  // The lower bound keeps the sum at 10 or more: after a 3 the second number starts at max(2, 7) =
  // 7, after a 9 at max(2, 1) = 2.
  secondAddend_ = random.range(std::max(kSmallestAddend, 10 - firstAddend_), kLargestAddend + 1);
  engine::setLabelText(sum.get(), std::to_string(firstAddend_) + " + " + std::to_string(secondAddend_) + " =");
  typed_.clear();
  engine::setLabelText(typed.get(), "?");
}

void ParentsGate::typeDigit(int digit) {
  if (answered_ || digit < 0 || digit > 9) return;
  typed_ += static_cast<char>('0' + digit);
  engine::setLabelText(typed.get(), typed_);
  std::string answer = std::to_string(expectedAnswer());
  // Nothing can be erased: for 12, "1" waits and "15" is refused at once.
  if (typed_.size() < answer.size()) return;
  answered_ = true;
  const std::function<void()>& next = typed_ == answer ? passed : refused;
  if (next) next();
}

void ParentsGateDialog::describe(engine::Members& m) {
  m.required("gate", gate);
  m.operation("close", this, &ParentsGateDialog::close);
}

void ParentsGateDialog::onStart() {
  auto* page = gate ? gate->get<ParentsGate>() : nullptr;
  if (!page) return;
  // passed_ is read after close(), so this relies on destroy() not freeing the behaviour
  // immediately.
  page->passed = [this] {
    close();
    if (passed_) passed_();
  };
  page->refused = [this] { close(); };
}

bool ParentsGateDialog::closeOnBack() {
  close();
  return true;
}

void ParentsGateDialog::close() { object().destroy(); }

void ParentsGateDialog::ask(const engine::TemplateRef& dialogTemplate, const engine::ObjectRef& layer,
                            std::function<void()> passed) {
  engine::Object* into = layer.get();
  if (!into || !dialogTemplate.layout) return;
  engine::Object& dialog = engine::runtime().instantiate(*dialogTemplate.layout, *into);
  // The callback in onStart reads passed_ when the sum is answered, so setting it after
  // instantiation is early enough.
  if (auto* asked = dialog.get<ParentsGateDialog>()) asked->passed_ = std::move(passed);
}

}  // namespace menus
