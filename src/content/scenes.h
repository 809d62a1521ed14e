// The game's five scenes, each a layout under assets/layouts/scenes.
#pragma once

#include <string>
#include <vector>

namespace content {

enum class Scene { Splash, Language, Level, Category, Game };

// Scene index -> layout name, in the order of the enum.
const std::vector<std::string>& sceneLayoutNames();

// Loads the scene at the end of this frame.
void openScene(Scene scene);

}  // namespace content
