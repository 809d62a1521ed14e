/*
 * Runs a round of the quiz as a chain of coroutines. setUpRound shuffles the category's concept
 * ids and calls startAnimation, which draws a question's answers and sets off start; a step of
 * start makes at most one bubble and launches the step after it. A freed token comes back through
 * NextQuestion, and next judges it, then begins another question or ends the round. The steps
 * share animNumber and count, which go back to zero before a new question's chain starts.
 * answeredCount holds the asked concept's id, not a count.
 */
#include "quiz/main_script.h"

#include "content/media_cache.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/picture.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "quiz/bubble_script.h"
#include "quiz/tebrik_controller.h"

#include <algorithm>

namespace quiz {
namespace {

engine::Object* tagged(const std::string& tag) { return engine::runtime().scene().findByTag(tag); }

void setLabel(const std::string& tag, const std::string& text) { engine::setLabelText(tagged(tag), text); }

void showMarks(bool rightShown, bool wrongShown) {
  engine::Object* word = tagged("kavramText");
  if (!word) return;
  if (engine::Object* right = word->child(0)) right->setActive(rightShown);
  if (engine::Object* wrong = word->child(1)) wrong->setActive(wrongShown);
}

// The avatar chooser is offered only while the stored content version is even (a missing one is -1).
bool avatarChooserOffered(int jsonVersion) { return !(jsonVersion == -1 || (jsonVersion > 0 && jsonVersion % 2 == 1)); }

const Concepts kNoConcepts;

ClockSecond localClockSecond() {
  return [] { return engine::runtime().app().localClockSecond(); };
}

}  // namespace

void openExitDialog() {
  engine::Object* dialog = engine::runtime().scene().findByName("CloseDialog");
  if (!dialog) return;
  // The exit dialog belongs to the menus, which build on this layer: it is reached by its operation's name.
  if (engine::Component* exit = dialog->componentOfType("ExitControl"))
    exit->members().call("OpenDialog", nlohmann::json::array());
}

// The strings are the names by which these members are reached at run time, as openExitDialog
// reaches OpenDialog, so they have to stay when a C++ name changes.
void MainScript::describe(engine::Members& m) {
  m.field("objectPrefab", objectPrefab);
  m.field("priceDialogPrefab", priceDialogPrefab);
  m.operation("startAnimation", this, &MainScript::startAnimation);
  m.operation("playsubCategory", this, &MainScript::playsubCategory);
  m.operation("openPriceDialog", this, &MainScript::openPriceDialog);
  m.operation("backToCategoryScreen", this, &MainScript::backToCategoryScreen);
}

const content::CategoryModel::MainCategory* currentMainCategory() {
  const auto& level = state::CategoryScript::currentlevelInfo;
  int index = state::CategoryScript::category_number;
  if (!level || index < 0 || index >= static_cast<int>(level->mainCategories.size())) return nullptr;
  return &level->mainCategories[static_cast<std::size_t>(index)];
}

const Concepts& MainScript::concepts() const {
  const auto* category = currentMainCategory();
  return category ? category->subCategories : kNoConcepts;
}

int MainScript::findIndex(int id) const { return indexOfConcept(concepts(), id); }

const content::CategoryModel::SubCategory* MainScript::askedConcept() const {
  int index = findIndex(answeredCount);
  return index < 0 ? nullptr : &concepts()[static_cast<std::size_t>(index)];
}

std::string MainScript::expectedPictureName() const {
  const auto* asked = askedConcept();
  return asked ? engine::baseName(asked->imageFileName) : std::string();
}

template <class T>
std::vector<T> MainScript::Shuffle(std::vector<T>& list) {
  return shuffled(list, engine::runtime().random(), localClockSecond());
}

// The slate depends on answeredCount, which has to name the new question before this runs. It
// holds concept ids, which createBubble turns into indexes through findIndex.
void MainScript::createRandoms() {
  randoms = answerSlate(concepts(), answeredCount, bubbleCount, engine::runtime().random(), localClockSecond());
}

engine::SoundPlayer& MainScript::soundPlayer() { return engine::soundPlayerOf(object()); }

void MainScript::onStart() { start(setUpRound()); }

engine::Sequence MainScript::setUpRound() {
  engine::Runtime& rt = engine::runtime();
  if (!avatarChooserOffered(rt.settings().getInt("JsonVersion", -1)))
    if (engine::Object* chooser = tagged("changeAvatar")) chooser->setActive(false);
  isOpen = true;
  state::MarketController::hasScreenAvatarButton = true;
  state::PriceDialogControl::isOpen = false;
  state::colliderScriptBottom::countCollision = -1;

  const auto* category = currentMainCategory();
  kavramCount = static_cast<int>(concepts().size());
  bubbleCount = heldBubbleCount(category ? category->bubbleCount : 1, concepts().size());
  std::vector<int> ids;
  for (const auto& c : concepts()) ids.push_back(c.id);
  answeredCounts = Shuffle(ids);
  answeredCount = answeredCounts.empty() ? 0 : answeredCounts.front();
  // The first id is already the current question, so the index names the one after it.
  answeredCountIndex = 1;
  showScore();
  state::PizzaScript::updatePart = true;
  setLabel("categorytext", category ? category->name : "");

  // A cleared playSound leaves out the spoken category name for this round only, since it is set
  // again right after.
  if (playSound && category)
    co_await playSpeech("Sounds/AnaKavramlar/" + engine::baseName(category->soundFileName), category->soundFileName);
  playSound = true;
  // A category without concepts has nothing to ask: its result follows at once.
  if (kavramCount == 0) {
    notPressAny = true;
    endRound();
    co_return;
  }
  objectX = {};
  startAnimation(animNumber);
}

// Begins a question, with the replay locked until start reaches the speech step. The argument only
// picks the slot in objectX; the step to begin at is read from animNumber, so the caller has to
// set that first.
void MainScript::startAnimation(int number) {
  createRandoms();
  notBurnBubble = false;
  const auto* asked = askedConcept();
  setLabel("kavramText", asked ? asked->name : "");
  pressBubble = false;
  pressPlaySoundButton = false;
  playsubcategorySound = false;
  start(start(number));
}

// One spawning step: number is the slot and animNumber the step. With four ids in randoms, steps
// 0, 5, 10 and 15 bring answers, while steps 20, 25 and so on make nothing and pass without a
// wait. The steps between bring bubbles of kinds 1 to 4.
engine::Sequence MainScript::start(int number) {
  int k = animNumber;
  if (notBurnBubble) {
    animNumber = kSpawnSteps;
    co_return;
  }
  bool answer = k % 5 == 0;
  bool creates = !answer || count < static_cast<int>(randoms.size());
  if (creates) {
    co_await createBubble(number, k % 5);
    // speechStep is one past a multiple of five, 5 * 4 + 1 = 21 for up to four bubbles, so it
    // never falls on an answer step that is skipped. The flags have to be set before
    // playsubCategory, which returns at once without them.
    if (k == speechStep()) {
      pressBubble = true;
      playsubcategorySound = true;
      pressPlaySoundButton = true;
      playsubCategory();
    }
    co_await engine::wait(kSpawnInterval);
  }
  if (answer && creates) ++count;
  if (k < kSpawnSteps - 1) {
    animNumber = k + 1;
    // The remainder keeps the slot within the five entries of objectX: step 7 goes to slot 2.
    start(start(animNumber % 5));
  }
}

engine::Sequence MainScript::createBubble(int slot, int kind) {
  engine::Object* canvas = tagged("canvas");
  if (!canvas || !objectPrefab) co_return;
  state::colliderScriptBottom::countCollision = -1;
  int n = static_cast<int>(canvas->childCount());
  engine::Object& bubble = engine::runtime().instantiate(*objectPrefab.layout, *canvas);
  engine::ObjectRef bubbleRef(&bubble);
  objectX[static_cast<std::size_t>(slot)] = bubbleRef;
  // n was taken before the bubble was added, so the last five older children stay after it: with
  // 12 of them the bubble goes to index 7.
  bubble.setSiblingIndex(n - 5);
  bubble.setLocalPosition({-411.83f, 471.28f, 0});
  engine::Object* picture = pictureOf(&bubble);
  if (kind == 0 && picture) {
    // count still names this answer's id here, because start raises it only after the bubble is
    // made. The wait for the picture holds up that step, and with it the bubbles that follow.
    int index = findIndex(randoms[static_cast<std::size_t>(count)]);
    if (index >= 0) co_await showConceptPicture(engine::ObjectRef(picture), concepts()[static_cast<std::size_t>(index)]);
  }
  // A download may have outlived the bubble (the screen goes on while the round waits for it).
  if (!bubbleRef) co_return;
  if (auto* behaviour = bubbleRef->child(0) ? bubbleRef->child(0)->get<bubbleScript>() : nullptr)
    behaviour->startAnimationFromOut({kind, 0.01, 1});
}

engine::Sequence MainScript::showConceptPicture(engine::ObjectRef picture, content::CategoryModel::SubCategory shown) {
  engine::PictureRef resource = engine::loadPicture(
      engine::runtime().resources(), "Sprites/categoryImages/" + engine::baseName(shown.imageFileName));
  if (!resource) {
    co_await content::imageDownloadFromServer(shown.imageFileName, picture, true);
    co_return;
  }
  if (auto* image = picture ? picture->get<engine::Image>() : nullptr) {
    image->setPicture(resource);
    image->color = {1, 1, 1, 1};
  }
}

// pressPlaySoundButton is given back by a timer that may still be running from the previous
// question. playsubcategorySound stays off until the speech step, so a late timer alone does not
// open the replay.
void MainScript::playsubCategory() {
  if (!pressPlaySoundButton || !playsubcategorySound) return;
  pressPlaySoundButton = false;
  start(speakConcept());
}

engine::Sequence MainScript::speakConcept() {
  if (const auto* asked = askedConcept())
    co_await playSpeech("Sounds/" + engine::baseName(asked->soundFileName), asked->soundFileName);
  // playSpeech also comes back here when it found no sound, so the button is given back then too.
  start(checkSoundIsFinished());
}

// A shipped sound is taken first; otherwise the file is fetched into the cache and the clip is
// made from the cached bytes. A failure only ends this coroutine, and the round goes on without
// the speech.
engine::Sequence MainScript::playSpeech(std::string resource, std::string fileName) {
  engine::SoundClipRef clip;
  if (engine::runtime().resources().find(resource, {".ogg", ".wav"})) {
    clip = engine::soundClip(resource);
  } else {
    co_await content::mediaDownload(fileName);
    std::filesystem::path cached = content::cachePath(fileName);
    if (!content::isCacheableName(fileName) || !engine::Files::exists(cached)) {
      engine::log().warn("sound \"" + fileName + "\" is neither shipped nor cached; nothing is spoken");
      co_return;
    }
    auto request = engine::runtime().web().get(content::localUrl(cached));
    co_await engine::untilDone(*request);
    if (request->failed()) co_return;
    clip = engine::soundClipFromBytes(fileName, request->bytes());
  }
  if (clip) soundPlayer().playOneShot(clip);
}

engine::Sequence MainScript::checkSoundIsFinished() {
  co_await engine::wait(1);
  pressPlaySoundButton = true;
  co_await engine::nextFrame();
}

void MainScript::NextQuestion(engine::Object* obj) { start(next(engine::ObjectRef(obj))); }

// With three concepts, the first answer loads answeredCounts[1] and raises the index to 2, and the
// second loads entry 2 and raises it to 3. The third loads nothing and raises it to 4, which is
// past kavramCount and ends the round.
engine::Sequence MainScript::next(engine::ObjectRef obj) {
  std::string shown;
  if (engine::Object* token = obj.get())
    if (auto* image = token->get<engine::Image>(); image && image->picture) shown = image->picture->name();
  // The comparison has to come before answeredCount moves on, because expectedPictureName reads
  // it.
  bool right = shown == expectedPictureName();
  if (right) ++correctAnsweredCount;
  showMarks(right, !right);
  soundPlayer().playOneShot(engine::soundClip(right ? "Sounds/true" : "Sounds/false"));
  if (answeredCountIndex < kavramCount) answeredCount = answeredCounts[static_cast<std::size_t>(answeredCountIndex)];
  ++answeredCountIndex;
  // Set before the wait, so that the price dialog stays shut during the last feedback too.
  if (answeredCountIndex > kavramCount) notPressAny = true;
  showScore();
  co_await engine::wait(kFeedbackSeconds);
  showMarks(false, false);
  if (answeredCountIndex > kavramCount) {
    endRound();
  } else {
    animNumber = 0;
    count = 0;
    startAnimation(0);
  }
  if (engine::Object* token = obj.get()) token->destroy();
}

// Child 1 of the bar is its fill: 2 right out of 5 gives 0.4. An empty category gives 0 instead of
// dividing by zero.
void MainScript::showScore() {
  setLabel("scoreText", std::to_string(correctAnsweredCount) + "/" + std::to_string(kavramCount));
  engine::Object* bar = tagged("scoreBar");
  engine::Object* fill = bar ? bar->child(1) : nullptr;
  if (auto* image = fill ? fill->get<engine::Image>() : nullptr)
    image->fillAmount = kavramCount > 0 ? static_cast<float>(correctAnsweredCount) / static_cast<float>(kavramCount) : 0;
}

void MainScript::endRound() {
  engine::Runtime& rt = engine::runtime();
  // A category without concepts asked nothing, so it earns nothing either.
  if (kavramCount > 0 && correctAnsweredCount == kavramCount) {
    int language = rt.settings().getInt(state::SplashScript::KEY_LANGUAGE, 0);
    // A level takes three slots, counted from level 1: category 0 of level 1 gives 0, and category
    // 1 of level 2 gives 1 + 6 - 3 = 4, stored as lang0pizzaPart4 for language 0.
    int slot = state::CategoryScript::category_number + 3 * state::LevelControllerScript::level - 3;
    rt.settings().setInt("lang" + std::to_string(language) + "pizzaPart" + std::to_string(slot), 1);
    state::PizzaScript::updatePart = true;
  }
  engine::Object* canvas = tagged("canvas");
  engine::Object* exitDialog = tagged("closeDialog");
  if (!canvas) return;
  engine::Object& dialog = rt.instantiate(rt.resources().layout("Prefabs/tebriklerDialog"), *canvas);
  // Taking the exit dialog's index puts the result right before it, so the exit dialog still comes
  // later among the canvas's children.
  if (exitDialog) dialog.setSiblingIndex(exitDialog->siblingIndex());
  if (auto* result = dialog.get<TebrikController>())
    result->fillTextsWith(correctAnsweredCount, kavramCount - correctAnsweredCount);
  soundPlayer().playOneShot(engine::soundClip("Sounds/tebrikler"));
}

void MainScript::onBack() {
  if (!state::PriceDialogControl::isOpen) openExitDialog();
}

void MainScript::openPriceDialog() {
  // Without its template there is no dialog that could clear the flag again, so nothing is opened.
  engine::Object* canvas = tagged("canvas");
  if (notPressAny || state::PriceDialogControl::isOpen || !canvas || !priceDialogPrefab) return;
  state::PriceDialogControl::isOpen = true;
  state::MarketController::hasScreenAvatarButton = true;
  int n = static_cast<int>(canvas->childCount());
  engine::Object& dialog = engine::runtime().instantiate(*priceDialogPrefab.layout, *canvas);
  // n is the count before the dialog was added, so the dialog goes right before the child that was
  // last.
  dialog.setSiblingIndex(n - 1);
}

void MainScript::backToCategoryScreen() { engine::runtime().loadScene(3); }

void MainScript::buttonClick(engine::Object*) {}

}  // namespace quiz
