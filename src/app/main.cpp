// bubblequiz: a listening quiz for small children. See README.md for the command line.
#include "app/command_line.h"
#include "app/deployment.h"
#include "app/game.h"
#include "engine/io/files.h"
#include "engine/platform/platform.h"
#include "engine/scene/layout.h"
#include "engine/script/script.h"
#include "market/market_catalogue.h"

#include <iostream>

// Exit codes: 0 after --help or --version, 2 for the start-up errors caught below, otherwise what
// runGame returns.
int main(int argc, char** argv) {
  try {
    // Skips the program's own name. The whole line is parsed before --help is looked at, so a bad
    // option beside it still ends in a usage error.
    app::GameOptions options = app::parseCommandLine({argv + 1, argv + argc});
    if (options.help) {
      std::cout << app::usage();
      return 0;
    }
    if (options.version) {
      std::cout << app::versionText();
      return 0;
    }
    return app::runGame(options, std::cout, std::cerr);
  } catch (const app::UsageError& e) {
    // Can also come from startGame, when --language or --level does not fit the shipped catalogue.
    std::cerr << "bubblequiz: " << e.what() << "\n" << app::usage();
  } catch (const app::ConfigError& e) {
    std::cerr << "bubblequiz: deployment settings: " << e.what() << "\n";
  } catch (const engine::LayoutError& e) {
    std::cerr << "bubblequiz: broken layout: " << e.what() << "\n";
  } catch (const market::MarketCatalogueError& e) {
    std::cerr << "bubblequiz: broken shipped file: " << e.what() << "\n";
  } catch (const engine::PlatformError& e) {
    std::cerr << "bubblequiz: cannot start: " << e.what() << "\n";
  } catch (const engine::DataFolderInUse& e) {
    std::cerr << "bubblequiz: " << e.what() << "\n";
  } catch (const engine::ScriptError& e) {
    std::cerr << "bubblequiz: broken script: " << e.what() << "\n";
  }
  // Reached only from the handlers above, as each path through the try block returns.
  return 2;
}
