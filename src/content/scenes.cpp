#include "content/scenes.h"

#include "content/game_session.h"
#include "content/media_cache.h"
#include "engine/scene/runtime.h"

namespace content {
namespace {

// What the scene draws or plays as it starts that the platform may still have to fetch: the category screen
// shows its level's quizzes, and the round after it should not wait; the game screen asks its quiz.
std::vector<std::filesystem::path> heldBackMediaFor(Scene scene) {
  const GameSession& game = session();
  const Level* level = game.currentLevel();
  const Quiz* quiz = game.currentQuiz();
  if (scene == Scene::Category && level) return heldBackMediaOf(*level);
  if (scene == Scene::Game && quiz) return heldBackMediaOf(*quiz);
  return {};
}

}  // namespace

const std::vector<std::string>& sceneLayoutNames() {
  static const std::vector<std::string> names = {"splash", "language", "level", "category", "game"};
  return names;
}

void openScene(Scene scene) { engine::runtime().loadScene(static_cast<int>(scene), heldBackMediaFor(scene)); }

}  // namespace content
