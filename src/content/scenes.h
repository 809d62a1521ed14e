// The game's five scenes, each a layout under assets/layouts/scenes.
#pragma once

#include <string>
#include <vector>

namespace content {

// GCC 12 takes a scoped enumerator for a shadow of the record of the same name (content::Language).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class Scene { Splash, Language, Level, Category, Game };
#pragma GCC diagnostic pop

// Scene index -> layout name, in the order of the enum.
const std::vector<std::string>& sceneLayoutNames();

// Loads the scene at the end of this frame, or at a later one once the media it starts with are here (a
// browser's page fetches them on demand).
void openScene(Scene scene);

}  // namespace content
