#include "content/catalogue.h"

#include "engine/log.h"
#include "engine/runtime.h"

namespace content {

std::optional<Languages> readCatalogueDocument(std::string_view text, const std::string& source) {
  std::string error;
  auto catalogue = engine::parseRecord<CategoryModel>(text, &error);
  if (!catalogue) {
    engine::log().warn("catalogue from " + source + " is unreadable: " + error);
    return std::nullopt;
  }
  return std::move(catalogue->languages);
}

std::optional<Languages> readServerAnswer(std::string_view text, const std::string& source) {
  constexpr std::string_view word = "content";
  std::size_t at = text.find(word);
  if (at == std::string_view::npos) {
    engine::log().warn("catalogue answer from " + source + " has no \"content\"");
    return std::nullopt;
  }
  std::string document = "{\"languages";
  document.append(text.substr(at + word.size()));
  return readCatalogueDocument(document, source);
}

std::optional<Languages> readShippedCatalogue() {
  auto text = engine::runtime().resources().text("categories");
  if (!text) {
    engine::log().warn("the shipped catalogue \"categories\" is missing");
    return std::nullopt;
  }
  return readCatalogueDocument(*text, "the shipped catalogue");
}

}  // namespace content
