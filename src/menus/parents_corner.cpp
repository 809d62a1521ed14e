/*
 * Opens a corner for grown-ups after a long press and leads through it page by page.
 * ParentsCornerButton times the press and creates the corner from its template. ParentsCorner then
 * shows the gate alone and connects the pages by callbacks: passing opens the settings, refusal
 * destroys the corner, and a finished reset redraws the progress. The settings page keeps no copy
 * of the values; each change is written to the engine's settings and the page is redrawn from
 * there.
 */
#include "menus/parents_corner.h"

#include "content/events.h"
#include "content/game_session.h"
#include "content/media_cache.h"
#include "content/parents_settings.h"
#include "content/rewards.h"
#include "content/scenes.h"
#include "engine/io/files.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "engine/media/sound.h"
#include "engine/scene/runtime.h"

namespace menus {
namespace {

constexpr engine::Color kStepOn{0.16f, 0.45f, 0.86f, 1};
constexpr engine::Color kStepOff{0.80f, 0.83f, 0.88f, 1};
// The silent step's own picture says what it is; it is faded while another step is chosen.
constexpr engine::Color kSilentChosen{1, 1, 1, 1};
constexpr engine::Color kSilentNotChosen{1, 1, 1, 0.4f};

double now() { return engine::runtime().clock().time(); }

// An empty reference or an object without an Image is passed over.
void tint(const engine::ObjectRef& object, engine::Color colour) {
  if (auto* image = object ? object->get<engine::Image>() : nullptr) image->color = colour;
}

// Step 0 is the silent one; the steps up to the chosen one are lit.
void showVolume(const std::vector<engine::ObjectRef>& steps, int step) {
  // With step 2 of four entries, entry 0 is faded, 1 and 2 are lit and 3 is unlit. With step 0 the
  // silent picture is at full strength and the others are unlit.
  for (std::size_t k = 0; k < steps.size(); ++k) {
    int shown = static_cast<int>(k);
    if (shown == 0)
      tint(steps[k], step == 0 ? kSilentChosen : kSilentNotChosen);
    else
      tint(steps[k], shown <= step ? kStepOn : kStepOff);
  }
}

// Exactly one of the two looks is active at a time.
void showSwitch(const engine::ObjectRef& onLook, const engine::ObjectRef& offLook, bool on) {
  engine::setActive(onLook, on);
  engine::setActive(offLook, !on);
}

}  // namespace

void ParentsCornerButton::describe(engine::Members& m) {
  m.required("ring", ring);
  m.required("cornerTemplate", cornerTemplate);
  m.required("cornerLayer", cornerLayer);
}

void ParentsCornerButton::pointerDown(const engine::PointerEvent&) {
  // A press while the corner is open starts no timing, so holding cannot stack a second corner on
  // the first.
  if (!cornerOpen()) heldSince_ = now();
}

void ParentsCornerButton::letGo() {
  heldSince_.reset();
  showHold(0);
}

void ParentsCornerButton::frame() {
  if (!heldSince_) return;
  double held = (now() - *heldSince_) / kHoldSeconds;
  // The ring fills with the share of kHoldSeconds that has passed, so half the time gives 0.5. The
  // tiny allowance lets a hold that falls short of 1 by rounding alone count as complete in this
  // frame.
  if (held + 1e-9 < 1) {
    showHold(static_cast<float>(held));
    return;
  }
  // Clears the start time before the corner is created; otherwise the following frames would find
  // the hold still complete and create more. It also empties the ring.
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
  // A slot is looked up by language index and slot number together. Earned slots take the column
  // colours in turn, starting again at the first after kWheelColumns slots.
  for (std::size_t s = 0; s < slots.size(); ++s) {
    int slot = static_cast<int>(s);
    tint(slots[s], content::slotEarned(settings, languageIndex, slot)
                       ? content::columnColours()[s % content::kWheelColumns]
                       : content::unearnedColour());
  }
}

void ParentsSettings::describe(engine::Members& m) {
  m.required("musicTitle", musicTitle);
  m.required("soundTitle", soundTitle);
  m.required("wordAgainTitle", wordAgainTitle);
  m.required("rightAnswerTitle", rightAnswerTitle);
  m.required("languageTitle", languageTitle);
  m.required("progressTitle", progressTitle);
  m.required("resetTitle", resetTitle);
  m.required("musicSteps", musicSteps);
  m.required("soundSteps", soundSteps);
  m.required("wordAgainOn", wordAgainOn);
  m.required("wordAgainOff", wordAgainOff);
  m.required("rightAnswerOn", rightAnswerOn);
  m.required("rightAnswerOff", rightAnswerOff);
  m.required("progressRows", progressRows);
  m.required("progressRowTemplate", progressRowTemplate);
  m.required("packetCounts", packetCounts);
  m.operation("setMusicVolume", this, &ParentsSettings::setMusicVolume);
  m.operation("setSoundVolume", this, &ParentsSettings::setSoundVolume);
  m.operation("switchWordAgain", this, &ParentsSettings::switchWordAgain);
  m.operation("switchShowRightAnswer", this, &ParentsSettings::switchShowRightAnswer);
  m.operation("openLanguageScreen", this, &ParentsSettings::openLanguageScreen);
  m.required("storageTroubleMark", storageTroubleMark);
}

void ParentsSettings::open() {
  showTexts();
  object().setActive(true);
  // Adds one empty row per catalogue language, which showSettings below fills, so the rows have to
  // exist first. Every call adds another set: the page is meant to be opened once per corner.
  if (engine::Object* rows = progressRows.get()) {
    const auto& catalogue = content::session().catalogue();
    for (std::size_t i = 0; catalogue && i < catalogue->size(); ++i)
      engine::runtime().instantiate(*progressRowTemplate.layout, *rows);
  }
  showSettings();
}

void ParentsSettings::showTexts() {
  content::Language texts = parentsTexts();
  engine::setLabelText(musicTitle.get(), texts.parentsMusicVolume);
  engine::setLabelText(soundTitle.get(), texts.parentsSoundVolume);
  engine::setLabelText(wordAgainTitle.get(), texts.parentsWordAgain);
  engine::setLabelText(rightAnswerTitle.get(), texts.parentsRightAnswer);
  engine::setLabelText(languageTitle.get(), texts.parentsLanguage);
  engine::setLabelText(progressTitle.get(), texts.parentsProgress);
  engine::setLabelText(resetTitle.get(), texts.parentsReset);
}

// Redraws everything from the stored values, so the page shows what was really saved and not what
// a tap asked for. The setters and switches all end here.
void ParentsSettings::showSettings() {
  const engine::Settings& settings = engine::runtime().settings();
  showVolume(musicSteps, content::musicVolumeStep(settings));
  showVolume(soundSteps, content::soundVolumeStep(settings));
  showSwitch(wordAgainOn, wordAgainOff, content::wordAgainOn(settings));
  showSwitch(rightAnswerOn, rightAnswerOff, content::showRightAnswerOn(settings));
  engine::setActive(storageTroubleMark, engine::Files::storageTrouble() != engine::Files::StorageTrouble::None);
  showProgress();
}

void ParentsSettings::showProgress() {
  const auto& catalogue = content::session().catalogue();
  engine::Object* rows = progressRows.get();
  if (!catalogue || !rows) return;
  // Row i belongs to language i, so the rows must keep catalogue order. The loop stops at the
  // shorter of the two: three rows and ten languages fill three.
  for (std::size_t i = 0; i < rows->childCount() && i < catalogue->size(); ++i)
    if (auto* row = rows->child(i)->get<ParentsProgressRow>()) row->show((*catalogue)[i], static_cast<int>(i));
  const engine::Settings& settings = engine::runtime().settings();
  // Packet kinds count from 1 and the labels from 0, so label 0 shows the count of kind 1.
  for (std::size_t t = 0; t < packetCounts.size(); ++t)
    engine::setLabelText(packetCounts[t].get(),
                         std::to_string(content::packetCount(settings, static_cast<int>(t) + 1)));
}

void ParentsSettings::setMusicVolume(int step) {
  // Stored first, because mixVolumesChanged is called without the step and has to find it
  // elsewhere.
  content::setMusicVolumeStep(engine::runtime().settings(), step);
  content::mixVolumesChanged();
  showSettings();
}

void ParentsSettings::setSoundVolume(int step) {
  content::setSoundVolumeStep(engine::runtime().settings(), step);
  content::mixVolumesChanged();
  // So that the grown-up hears the new volume.
  engine::soundPlayerOf(object()).playOneShot(engine::soundClip("Sounds/balonpatlama"));
  showSettings();
}

void ParentsSettings::switchWordAgain() {
  engine::Settings& settings = engine::runtime().settings();
  // Writes the opposite of the stored value, so two taps restore it.
  content::setWordAgain(settings, !content::wordAgainOn(settings));
  showSettings();
}

void ParentsSettings::switchShowRightAnswer() {
  engine::Settings& settings = engine::runtime().settings();
  content::setShowRightAnswer(settings, !content::showRightAnswerOn(settings));
  showSettings();
}

void ParentsSettings::openLanguageScreen() { content::openScene(content::Scene::Language); }

void ResetQuestion::describe(engine::Members& m) {
  m.required("text", text);
  m.required("yes", yes);
  m.required("no", no);
  m.operation("ask", this, &ResetQuestion::ask);
  m.operation("confirm", this, &ResetQuestion::confirm);
  m.operation("cancel", this, &ResetQuestion::cancel);
}

void ResetQuestion::ask() {
  // Kept in a member because confirm needs the second question's text later. The yes and no labels
  // come from the game's current language and are empty when there is none.
  texts_ = parentsTexts();
  const content::Language* language = content::session().language();
  engine::setLabelText(yes.get(), language ? language->yesText : "");
  engine::setLabelText(no.get(), language ? language->noText : "");
  confirmations_ = 0;
  engine::setLabelText(text.get(), texts_.parentsResetAsk);
  object().setActive(true);
}

void ResetQuestion::confirm() {
  // Ignores a call while the question is hidden, so nothing can be reset without ask. The first
  // yes raises the count to 1 and only changes the text; the second makes it 2 and goes on to the
  // reset.
  if (!object().activeSelf()) return;
  if (++confirmations_ < 2) {
    engine::setLabelText(text.get(), texts_.parentsResetAskAgain);
    return;
  }
  // Comes before the event, so that listeners meet the settings as they are after the reset.
  content::resetProgress(engine::runtime().settings());
  // Every avatar on the screen takes off what is no longer owned.
  content::publish(content::WardrobeChanged{});
  // Hides the question and clears the count before the callback runs, which may be unset.
  cancel();
  if (done) done();
}

void ResetQuestion::cancel() {
  // Forgets a first yes, so the next ask needs two again.
  confirmations_ = 0;
  object().setActive(false);
}

void ParentsCorner::describe(engine::Members& m) {
  m.required("title", title);
  m.required("gate", gate);
  m.required("settings", settings);
  m.required("resetQuestion", resetQuestion);
  m.operation("close", this, &ParentsCorner::close);
}

void ParentsCorner::onStart() {
  engine::setLabelText(title.get(), parentsTexts().parentsTitle);
  // The callbacks are in place before the gate is shown below.
  if (ParentsGate* page = gatePage()) {
    page->passed = [this] { openSettings(); };
    page->refused = [this] { close(); };
  }
  if (ResetQuestion* question = reset())
    question->done = [this] {
      if (ParentsSettings* page = settingsPage()) page->showProgress();
    };
  engine::setActive(gate, true);
  engine::setActive(settings, false);
  engine::setActive(resetQuestion, false);
}

// This and the next two accessors return null for an empty reference or a missing component, so
// callers test the result.
ParentsGate* ParentsCorner::gatePage() const { return gate ? gate->get<ParentsGate>() : nullptr; }

ParentsSettings* ParentsCorner::settingsPage() const { return settings ? settings->get<ParentsSettings>() : nullptr; }

ResetQuestion* ParentsCorner::reset() const { return resetQuestion ? resetQuestion->get<ResetQuestion>() : nullptr; }

// Removes the whole corner, not just the page on show; a new hold creates it afresh, starting at
// the gate.
void ParentsCorner::close() { object().destroy(); }

bool ParentsCorner::settingsShown() const { return settings && settings->activeSelf(); }

// Hides the gate first; the settings page makes itself active in open().
void ParentsCorner::openSettings() {
  engine::setActive(gate, false);
  if (ParentsSettings* page = settingsPage()) page->open();
}

}  // namespace menus
