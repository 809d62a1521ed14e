// Starting and running the game: the same start-up for the window, headless runs and the tests.
#pragma once

#include "app/command_line.h"
#include "engine/runtime.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace app {

// Scene index -> layout under assets/layouts/scenes.
const std::vector<std::string>& sceneLayouts();

// The runtime options for these game options, with the deployment settings applied to the process.
// Throws ConfigError for broken deployment settings.
engine::RuntimeOptions runtimeOptions(const GameOptions& options);

// Builds every layout once, so that a broken one stops the game at start, naming file and member.
void checkAllLayouts(engine::Runtime& runtime);

// A runtime with the game's behaviour types, every layout checked and the first scene loaded.
std::unique_ptr<engine::Runtime> startGame(const GameOptions& options);

// The whole run; returns the process's exit code.
int runGame(const GameOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
