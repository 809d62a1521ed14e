#include "content/scenes.h"

#include "engine/scene/runtime.h"

namespace content {

const std::vector<std::string>& sceneLayoutNames() {
  static const std::vector<std::string> names = {"splash", "language", "level", "category", "game"};
  return names;
}

void openScene(Scene scene) { engine::runtime().loadScene(static_cast<int>(scene)); }

}  // namespace content
