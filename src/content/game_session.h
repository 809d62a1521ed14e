// The game session: what outlives a scene. The loaded catalogue, the child's place in it (language, level,
// quiz, avatar), and the little state that one screen leaves for another. The app makes it and the runtime
// keeps it for the whole run; everything else lives on the objects of its screen, and what one part tells
// the others on the screen goes through the events (content/events.h).
#pragma once

#include "content/catalogue.h"
#include "content/deployment.h"
#include "content/update_check.h"
#include "engine/io/settings.h"
#include "engine/scene/runtime.h"

#include <memory>

namespace content {

enum class Avatar { Girl = 0, Boy = 1 };

// Where the child is: the language, the level and the quiz in it, and who plays.
struct Place {
  int language = 0;  // the language's index in the catalogue
  int level = 1;     // 1-based, as the level buttons count
  int quiz = 0;      // the quiz's 0-based place in its level
  Avatar avatar = Avatar::Boy;
};

class GameSession : public engine::Service {
 public:
  // Reads the stored language and avatar: from here on the session owns them, and every screen and reward
  // takes them from it rather than from the stored settings.
  GameSession(Deployment deploymentSettings, Build runningBuild, engine::Settings& stored);

  const Deployment deployment;
  // The running build's version, minimum system level and store; the app sets it from the version the
  // game was built with, the deployment and the platform.
  Build build;

  // Null until a catalogue has been read. Never changed in place, so a screen may hold it while it works.
  // Every language's texts, and the levels of the chosen language (of others only when it came without
  // its text); a language chosen later has its levels read then, into a catalogue of its own.
  const std::shared_ptr<const Languages>& catalogue() const { return catalogue_; }
  // A language this catalogue does not have (a smaller catalogue came since it was chosen) means the first
  // one, which is stored in its place, with one log line. `text` is what it was read from, for the levels
  // of the languages chosen later; without it, the catalogue must hold every language's.
  void takeCatalogue(std::shared_ptr<const Languages> catalogue, std::shared_ptr<const CatalogueText> text = nullptr);
  // Every language with its levels (read from the catalogue's text again: for the background fetch).
  Languages everyLanguage() const;

  const Place& place() const { return place_; }
  // Whether a language was chosen on this device, so the language screen is not needed.
  bool languageChosen() const { return languageChosen_; }
  // Stored with the first open, in one write: a kill between them would skip the language screen next
  // time and play the first language.
  void chooseLanguage(int language);
  void chooseAvatar(Avatar avatar);
  // The level and the quiz last for the run; they are never stored.
  void moveTo(int level, int quiz);
  // A start at a later scene, as the menus would have left it; nothing is stored.
  void startAt(const Place& place);

  // The records at the place; null where the catalogue has no such entry.
  const Language* language() const;
  const Level* currentLevel() const;
  const Quiz* currentQuiz() const;

  // The level screen's bubble sounds: its bubbling and the pops of expiring decoration bubbles are heard
  // only while this is on. The level screen turns it on; the market turns it off while it is open.
  bool bubbleSoundsOn = false;
  // A round starts by speaking its quiz's name, except right after the menus, which have just spoken it.
  bool announceQuizAtRoundStart = false;

  // Whether the game may end itself: a browser page cannot, and goes to the portal page instead. The level
  // screen's update dialog sets it on every start, before its exit dialog can be used.
  bool mayEndItself = false;
  // The update dialog has slid in once; it never slides in again in this run.
  bool updateDialogShown = false;

  // The tabs (0 to 4) the market's basket and showcase show; kept when the market closes.
  int basketTab = 0;
  int showcaseTab = 0;

 private:
  // The one write of the stored language.
  void storeLanguage(int language);
  // The catalogue with the levels of the language at the place.
  void readLevelsOfTheLanguage();

  engine::Settings& stored_;
  std::shared_ptr<const Languages> catalogue_;
  std::shared_ptr<const CatalogueText> catalogueText_;
  Place place_;
  bool languageChosen_ = false;
};

// The running game's session.
GameSession& session();

// The avatar chooser is offered only while the stored content version is even (a missing one is -1).
bool avatarChooserOffered();

}  // namespace content
