// Reading catalogues: the shipped one, as the game reads it at start (every language's texts, the chosen
// language's levels, the others' checked) and whole; its share that the game shipped before it had ten
// languages of eight levels (the first five languages, their first four levels), read as the game read it
// then (through a JSON tree) and as now; and a generated one of about 5 MB; against a bare JSON parse of the
// same text, so that the record reader's own cost shows.
#include "content/catalogue.h"
#include "engine/core/json_record.h"
#include "engine/core/log.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

std::string shippedText() {
  std::ifstream in(std::string(BUBBLEQUIZ_ASSET_DIR) + "/resources/categories.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped languages repeated until the document is about 5 MB.
std::string largeText() {
  nlohmann::json shipped = nlohmann::json::parse(shippedText());
  nlohmann::json large = {{"languages", nlohmann::json::array()}};
  std::size_t size = 0;
  while (size < (5u << 20)) {
    for (auto& language : shipped["languages"]) large["languages"].push_back(language);
    size = large.dump().size();
  }
  return large.dump();
}

// The first five languages with their first four levels: the content of the game before it grew.
std::string earlierShareText() {
  nlohmann::json shipped = nlohmann::json::parse(shippedText());
  nlohmann::json share = {{"languages", nlohmann::json::array()}};
  for (std::size_t l = 0; l < 5 && l < shipped["languages"].size(); ++l) {
    nlohmann::json language = shipped["languages"][l];
    nlohmann::json& levels = language["levels"];
    if (levels.size() > 4) levels.erase(levels.begin() + 4, levels.end());
    share["languages"].push_back(language);
  }
  return share.dump(2);
}

void readWithRecords(benchmark::State& state, const std::string& text) {
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(content::readCatalogueDocument(text, "bench"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void readForOneLanguage(benchmark::State& state, const std::string& text) {
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(content::readCatalogueDocument(text, "bench", 3));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void readThroughATree(benchmark::State& state, const std::string& text) {
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(engine::parseRecord<content::CategoryModel>(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void bareParse(benchmark::State& state, const std::string& text) {
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const std::string& shipped() {
  static const std::string text = shippedText();
  return text;
}
const std::string& earlierShare() {
  static const std::string text = earlierShareText();
  return text;
}
const std::string& large() {
  static const std::string text = largeText();
  return text;
}

void shippedCatalogueForOneLanguage(benchmark::State& s) { readForOneLanguage(s, shipped()); }
void shippedCatalogue(benchmark::State& s) { readWithRecords(s, shipped()); }
void shippedBareParse(benchmark::State& s) { bareParse(s, shipped()); }
void earlierShareOfTheShippedCatalogue(benchmark::State& s) { readWithRecords(s, earlierShare()); }
void earlierShareThroughATree(benchmark::State& s) { readThroughATree(s, earlierShare()); }
void largeCatalogue(benchmark::State& s) { readWithRecords(s, large()); }
void largeBareParse(benchmark::State& s) { bareParse(s, large()); }

BENCHMARK(shippedCatalogueForOneLanguage)->Unit(benchmark::kMillisecond);
BENCHMARK(shippedCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(shippedBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(earlierShareOfTheShippedCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(earlierShareThroughATree)->Unit(benchmark::kMillisecond);
BENCHMARK(largeCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(largeBareParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
