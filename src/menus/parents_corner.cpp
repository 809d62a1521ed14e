#include "menus/parents_corner.h"

#include "content/game_session.h"
#include "content/media_cache.h"
#include "content/parents_settings.h"
#include "content/rewards.h"
#include "content/scenes.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/runtime.h"
#include "engine/sound.h"

namespace menus {
namespace {

constexpr engine::Color kStepOn{0.16f, 0.45f, 0.86f, 1};
constexpr engine::Color kStepOff{0.80f, 0.83f, 0.88f, 1};
// The silent step's own picture says what it is; it is faded while another step is chosen.
constexpr engine::Color kSilentChosen{1, 1, 1, 1};
constexpr engine::Color kSilentNotChosen{1, 1, 1, 0.4f};

double now() { return engine::runtime().clock().time(); }

void tint(const engine::ObjectRef& object, engine::Color colour) {
  if (auto* image = object ? object->get<engine::Image>() : nullptr) image->color = colour;
}

}  // namespace

void ParentsCornerButton::describe(engine::Members& m) {
  m.required("ring", ring);
  m.required("cornerTemplate", cornerTemplate);
  m.required("cornerLayer", cornerLayer);
}

void ParentsCornerButton::pointerDown(const engine::PointerEvent&) {
  if (!cornerOpen()) heldSince_ = now();
}

void ParentsCornerButton::letGo() {
  heldSince_.reset();
  showHold(0);
}

void ParentsCornerButton::frame() {
  if (!heldSince_) return;
  double held = (now() - *heldSince_) / kHoldSeconds;
  if (held + 1e-9 < 1) {
    showHold(static_cast<float>(held));
    return;
  }
  letGo();
  if (engine::Object* layer = cornerLayer.get())
    corner_ = engine::ObjectRef(&engine::runtime().instantiate(*cornerTemplate.layout, *layer));
}

void ParentsCornerButton::showHold(float fill) {
  if (auto* image = ring ? ring->get<engine::Image>() : nullptr) image->fillAmount = fill;
}

void ParentsProgressRow::describe(engine::Members& m) {
  m.required("flag", flag);
  m.required("name", name);
  m.required("slots", slots);
}

void ParentsProgressRow::show(const content::Language& language, int languageIndex) {
  start(content::showPicture(flag, content::languageFlag(language)));
  engine::setLabelText(name.get(), language.language);
  const engine::Settings& settings = engine::runtime().settings();
  for (std::size_t s = 0; s < slots.size(); ++s) {
    int slot = static_cast<int>(s);
    tint(slots[s], content::slotEarned(settings, languageIndex, slot)
                       ? content::columnColours()[s % content::kWheelColumns]
                       : content::unearnedColour());
  }
}

void ParentsCorner::describe(engine::Members& m) {
  m.required("gatePage", gatePage);
  m.required("gateTitle", gateTitle);
  m.required("sum", sum);
  m.required("typed", typed);
  m.required("settingsPage", settingsPage);
  m.required("title", title);
  m.required("musicTitle", musicTitle);
  m.required("soundTitle", soundTitle);
  m.required("wordAgainTitle", wordAgainTitle);
  m.required("languageTitle", languageTitle);
  m.required("progressTitle", progressTitle);
  m.required("resetTitle", resetTitle);
  m.required("musicSteps", musicSteps);
  m.required("soundSteps", soundSteps);
  m.required("wordAgainOn", wordAgainOn);
  m.required("wordAgainOff", wordAgainOff);
  m.required("progressRows", progressRows);
  m.required("progressRowTemplate", progressRowTemplate);
  m.required("packetCounts", packetCounts);
  m.required("confirmation", confirmation);
  m.required("confirmationText", confirmationText);
  m.required("confirmationYes", confirmationYes);
  m.required("confirmationNo", confirmationNo);
  m.operation("typeDigit", this, &ParentsCorner::typeDigit);
  m.operation("close", this, &ParentsCorner::close);
  m.operation("setMusicVolume", this, &ParentsCorner::setMusicVolume);
  m.operation("setSoundVolume", this, &ParentsCorner::setSoundVolume);
  m.operation("switchWordAgain", this, &ParentsCorner::switchWordAgain);
  m.operation("openLanguageScreen", this, &ParentsCorner::openLanguageScreen);
  m.operation("askReset", this, &ParentsCorner::askReset);
  m.operation("confirmReset", this, &ParentsCorner::confirmReset);
  m.operation("cancelReset", this, &ParentsCorner::cancelReset);
  m.required("storageTroubleMark", storageTroubleMark);
}

void ParentsCorner::onStart() {
  const content::GameSession& game = content::session();
  if (game.catalogue())
    texts_ = content::parentsCornerTexts(*game.catalogue(), static_cast<std::size_t>(game.place().language));
  showTexts();
  drawSum();
  engine::setActive(gatePage, true);
  engine::setActive(settingsPage, false);
  engine::setActive(confirmation, false);
}

void ParentsCorner::showTexts() {
  engine::setLabelText(gateTitle.get(), texts_.parentsGateTitle);
  engine::setLabelText(title.get(), texts_.parentsTitle);
  engine::setLabelText(musicTitle.get(), texts_.parentsMusicVolume);
  engine::setLabelText(soundTitle.get(), texts_.parentsSoundVolume);
  engine::setLabelText(wordAgainTitle.get(), texts_.parentsWordAgain);
  engine::setLabelText(languageTitle.get(), texts_.parentsLanguage);
  engine::setLabelText(progressTitle.get(), texts_.parentsProgress);
  engine::setLabelText(resetTitle.get(), texts_.parentsReset);
  const content::Language* language = content::session().language();
  engine::setLabelText(confirmationYes.get(), language ? language->yesText : "");
  engine::setLabelText(confirmationNo.get(), language ? language->noText : "");
}

void ParentsCorner::drawSum() {
  engine::Random& random = engine::runtime().random();
  // Two digits to type: one tap on a key, or a few at random, does not open the corner.
  firstAddend_ = random.range(kSmallestAddend, kLargestAddend + 1);
  secondAddend_ = random.range(std::max(kSmallestAddend, 10 - firstAddend_), kLargestAddend + 1);
  engine::setLabelText(sum.get(), std::to_string(firstAddend_) + " + " + std::to_string(secondAddend_) + " =");
  typed_.clear();
  engine::setLabelText(typed.get(), "?");
}

void ParentsCorner::typeDigit(int digit) {
  if (settingsShown() || digit < 0 || digit > 9) return;
  typed_ += static_cast<char>('0' + digit);
  engine::setLabelText(typed.get(), typed_);
  std::string answer = std::to_string(expectedAnswer());
  if (typed_.size() < answer.size()) return;
  if (typed_ == answer)
    openSettings();
  else
    close();
}

void ParentsCorner::close() { object().destroy(); }

bool ParentsCorner::settingsShown() const { return settingsPage && settingsPage->activeSelf(); }

void ParentsCorner::openSettings() {
  engine::setActive(gatePage, false);
  engine::setActive(settingsPage, true);
  if (engine::Object* rows = progressRows.get()) {
    const auto& catalogue = content::session().catalogue();
    for (std::size_t i = 0; catalogue && i < catalogue->size(); ++i)
      engine::runtime().instantiate(*progressRowTemplate.layout, *rows);
  }
  showSettings();
}

void ParentsCorner::showSettings() {
  const engine::Settings& settings = engine::runtime().settings();
  showVolume(musicSteps, content::musicVolumeStep(settings));
  showVolume(soundSteps, content::soundVolumeStep(settings));
  bool again = content::wordAgainOn(settings);
  engine::setActive(wordAgainOn, again);
  engine::setActive(wordAgainOff, !again);
  engine::setActive(storageTroubleMark, engine::Files::storageTrouble() != engine::Files::StorageTrouble::None);
  showProgress();
}

void ParentsCorner::showVolume(const std::vector<engine::ObjectRef>& steps, int step) {
  for (std::size_t k = 0; k < steps.size(); ++k) {
    int shown = static_cast<int>(k);
    if (shown == 0)
      tint(steps[k], step == 0 ? kSilentChosen : kSilentNotChosen);
    else
      tint(steps[k], shown <= step ? kStepOn : kStepOff);
  }
}

void ParentsCorner::showProgress() {
  const auto& catalogue = content::session().catalogue();
  engine::Object* rows = progressRows.get();
  if (!catalogue || !rows) return;
  for (std::size_t i = 0; i < rows->childCount() && i < catalogue->size(); ++i)
    if (auto* row = rows->child(i)->get<ParentsProgressRow>()) row->show((*catalogue)[i], static_cast<int>(i));
  const engine::Settings& settings = engine::runtime().settings();
  for (std::size_t t = 0; t < packetCounts.size(); ++t)
    engine::setLabelText(packetCounts[t].get(),
                         std::to_string(content::packetCount(settings, static_cast<int>(t) + 1)));
}

void ParentsCorner::setMusicVolume(int step) {
  content::setMusicVolumeStep(engine::runtime().settings(), step);
  content::mixVolumesChanged();
  showSettings();
}

void ParentsCorner::setSoundVolume(int step) {
  content::setSoundVolumeStep(engine::runtime().settings(), step);
  content::mixVolumesChanged();
  // So that the grown-up hears the new volume.
  engine::soundPlayerOf(object()).playOneShot(engine::soundClip("Sounds/balonpatlama"));
  showSettings();
}

void ParentsCorner::switchWordAgain() {
  engine::Settings& settings = engine::runtime().settings();
  content::setWordAgain(settings, !content::wordAgainOn(settings));
  showSettings();
}

void ParentsCorner::openLanguageScreen() { content::openScene(content::Scene::Language); }

void ParentsCorner::askReset() {
  resetConfirmations_ = 0;
  engine::setLabelText(confirmationText.get(), texts_.parentsResetAsk);
  engine::setActive(confirmation, true);
}

void ParentsCorner::confirmReset() {
  if (!confirmation || !confirmation->activeSelf()) return;
  if (++resetConfirmations_ < 2) {
    engine::setLabelText(confirmationText.get(), texts_.parentsResetAskAgain);
    return;
  }
  content::resetProgress(engine::runtime().settings());
  // Every avatar on the screen takes off what is no longer owned.
  ++content::session().wardrobeChanges;
  cancelReset();
  showProgress();
}

void ParentsCorner::cancelReset() {
  resetConfirmations_ = 0;
  engine::setActive(confirmation, false);
}

}  // namespace menus
