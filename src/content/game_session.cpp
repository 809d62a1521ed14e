#include "content/game_session.h"

#include "content/stored_keys.h"
#include "engine/core/log.h"

namespace content {
namespace {

// 0 is the girl; anything else has always meant the boy, and a value that is neither is told.
Avatar storedAvatar(const engine::Settings& stored) {
  std::optional<int> number = storedInt(stored, keys::kAvatar, 1);
  if (number == 0) return Avatar::Girl;
  if (number != 1)
    engine::log().warn("stored avatar " + (number ? std::to_string(*number) : std::string("(a text)")) +
                       " is neither 0 nor 1; the boy plays");
  return Avatar::Boy;
}

template <class List>
const typename List::value_type* entry(const List& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

}  // namespace

GameSession::GameSession(Deployment deploymentSettings, Build runningBuild, engine::Settings& stored)
    : deployment(std::move(deploymentSettings)), build(runningBuild), stored_(stored) {
  // Earlier versions stored the two apart, so a kill could leave a first open without its language:
  // then the child is asked again rather than given the first language.
  languageChosen_ = stored.getInt(keys::kFirstOpen, 0) != 0 && stored.hasKey(keys::kSelectedLanguage);
  place_.language = stored.getInt(keys::kSelectedLanguage, 0);
  place_.avatar = storedAvatar(stored);
}

void GameSession::takeCatalogue(std::shared_ptr<const Languages> catalogue, std::shared_ptr<const CatalogueText> text) {
  catalogue_ = std::move(catalogue);
  catalogueText_ = std::move(text);
  if (!catalogue_ || place_.language == 0 || entry(*catalogue_, place_.language)) return;
  engine::log().warn("stored language " + std::to_string(place_.language) + " is not among the catalogue's " +
                     std::to_string(catalogue_->size()) + "; the first language plays");
  storeLanguage(0);
}

void GameSession::readLevelsOfTheLanguage() {
  const Language* current = language();
  if (!current || !current->levels.empty() || !catalogueText_) return;
  // The text was read once already, so it reads again; the old catalogue stays if it ever did not.
  if (auto languages = catalogueText_->read(static_cast<std::size_t>(place_.language)))
    catalogue_ = std::make_shared<const Languages>(std::move(*languages));
}

Languages GameSession::everyLanguage() const {
  if (!catalogue_) return {};
  if (catalogueText_)
    if (auto languages = catalogueText_->read(kEveryLanguagesLevels)) return std::move(*languages);
  return *catalogue_;
}

void GameSession::chooseLanguage(int language) {
  engine::Settings::Batch oneWrite(stored_);
  stored_.setInt(keys::kFirstOpen, 1);
  storeLanguage(language);
  languageChosen_ = true;
}

void GameSession::storeLanguage(int language) {
  stored_.setInt(keys::kSelectedLanguage, language);
  place_.language = language;
  readLevelsOfTheLanguage();
}

void GameSession::chooseAvatar(Avatar avatar) {
  stored_.setInt(keys::kAvatar, avatar == Avatar::Girl ? 0 : 1);
  place_.avatar = avatar;
}

void GameSession::moveTo(int level, int quiz) {
  place_.level = level;
  place_.quiz = quiz;
}

void GameSession::startAt(const Place& place) {
  place_ = place;
  readLevelsOfTheLanguage();
}

const Language* GameSession::language() const { return catalogue_ ? entry(*catalogue_, place_.language) : nullptr; }

const Level* GameSession::currentLevel() const {
  const Language* current = language();
  return current ? entry(current->levels, place_.level - 1) : nullptr;
}

const Quiz* GameSession::currentQuiz() const {
  const Level* current = currentLevel();
  return current ? entry(current->mainCategories, place_.quiz) : nullptr;
}

GameSession& session() { return engine::runtime().service<GameSession>(); }

bool avatarChooserOffered() { return engine::runtime().settings().getInt(keys::kContentVersion, -1) % 2 == 0; }

}  // namespace content
