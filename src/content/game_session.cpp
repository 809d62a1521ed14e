#include "content/game_session.h"

#include "content/stored_keys.h"

namespace content {
namespace {

template <class List>
const typename List::value_type* entry(const List& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

}  // namespace

const Language* GameSession::language() const { return catalogue ? entry(*catalogue, languageIndex) : nullptr; }

const Level* GameSession::currentLevel() const {
  const Language* current = language();
  return current ? entry(current->levels, level - 1) : nullptr;
}

const Quiz* GameSession::currentQuiz() const {
  const Level* current = currentLevel();
  return current ? entry(current->mainCategories, quizIndex) : nullptr;
}

GameSession& session() { return engine::runtime().service<GameSession>(); }

bool avatarChooserOffered() { return engine::runtime().settings().getInt(keys::kContentVersion, -1) % 2 == 0; }

}  // namespace content
