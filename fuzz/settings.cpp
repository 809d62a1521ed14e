// The stored settings file: whatever a device holds, the settings read (skipping lines that do not), and
// every value the game reads from them reads leniently: the wheel's slots, the packet counts and each
// tab's owned and worn items.
#include "engine/io/settings.h"
#include "app/game.h"
#include "content/rewards.h"
#include "engine/core/log.h"
#include "market/wardrobe.h"
#include "scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace {

market::MenuModel shippedMarketCatalogue() {
  std::ifstream in(app::dataFolders().assets / "resources" / "menues.json", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return market::parseMarketCatalogue(text.str());
}

void readLikeTheGame(const engine::Settings& settings, const market::MenuModel& catalogue) {
  for (int language = 0; language < 3; ++language)
    for (int slot = 0; slot < content::kWheelSlots; ++slot) content::slotEarned(settings, language, slot);
  for (int type = 1; type <= content::kPacketTypes; ++type) content::packetCount(settings, type);
  for (std::size_t avatar = 0; avatar < catalogue.groups.size(); ++avatar) {
    const auto& tabs = catalogue.groups[avatar].tabs;
    for (std::size_t tab = 0; tab < tabs.size(); ++tab)
      market::wornItem(settings, static_cast<int>(tab) + 1, static_cast<int>(avatar),
                       static_cast<int>(tabs[tab].objects.size()));
  }
}

}  // namespace

// A reader's lines about bad input would flood the output at every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log().setQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file = fuzzing::scratchFolder() / "settings.txt";
  static const market::MenuModel catalogue = shippedMarketCatalogue();
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  engine::Settings settings(file);
  readLikeTheGame(settings, catalogue);
  return 0;
}
