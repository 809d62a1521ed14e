// An installed game has every file of its own: nothing is held back (the browser's page has its own,
// browser_files_on_demand.cpp).
#include "engine/io/files_on_demand.h"

namespace engine {

bool heldBack(const std::filesystem::path&) { return false; }

void askFor(const std::vector<std::filesystem::path>&) {}

}  // namespace engine
