// The market catalogue "menues": a text either reads as a catalogue the market can rely on or raises a
// MarketCatalogueError; nothing else may escape.
#include "market/market_catalogue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    market::parseMarketCatalogue(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const market::MarketCatalogueError&) {
  }
  return 0;
}
