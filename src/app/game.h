// Starting and running the game: the same start-up for the window, headless runs and the tests.
#pragma once

#include "app/command_line.h"
#include "content/deployment.h"
#include "engine/scene/runtime.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace app {

// Where the game's data lies: the shipped assets (deployment settings, layouts, resources) and the ones the
// build generated. An installed game finds them beside its program (<prefix>/share/bubblequiz, with the
// generated ones in its "generated" folder); one run from the build tree uses the tree it was built in.
struct DataFolders {
  std::filesystem::path assets;
  std::filesystem::path generated;
};
DataFolders dataFolders();

// The deployment settings of this start: the shipped defaults, then those of --config over them. Throws
// ConfigError for broken deployment settings.
content::Deployment readDeployment(const GameOptions& options);

// This game as the engine is told of it: its name, its 1200 x 1920 portrait canvas and its font.
engine::GameFacts gameFacts();

// The runtime options for these game options.
engine::RuntimeOptions runtimeOptions(const GameOptions& options, const content::Deployment& deployment);

// Builds every layout once, so that a broken one stops the game at start, naming file and member.
void checkAllLayouts(engine::Runtime& runtime);

// Reads the market catalogue the game ships, so that a broken one stops the game at start, naming the
// member (the content catalogue is the content's: bad content never stops the game).
void checkShippedCatalogues();

// A runtime with the game's behaviour types and session, every layout checked and the first scene loaded.
std::unique_ptr<engine::Runtime> startGame(const GameOptions& options);

// The whole run; returns the process's exit code.
int runGame(const GameOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
