// The rules a catalogue must keep for the screens that read it. The game itself stays safe on content
// that breaks them (it never reads outside a list); this check tells the content's authors what is wrong.
#pragma once

#include "content/catalogue.h"

#include <functional>
#include <string>
#include <vector>

namespace content {

// One line per broken rule, each naming the entry ("language 1 (English) level 2 category 0 (Fruits)
// concept id 4 (Lemon): ...").
std::vector<std::string> checkCatalogueRules(const Languages& languages);

// Every picture and sound file the catalogue names, with the resource path the game looks for first.
struct NamedMedia {
  std::size_t language;  // the index of the language that names it
  std::string where;     // the entry that names it
  std::string fileName;  // as the catalogue gives it
  std::string resource;  // e.g. "Sprites/categoryImages/cat"
  bool picture;          // else a sound
};
std::vector<NamedMedia> namedMedia(const Languages& languages);

// The ids in a crossWith/notCrossWith text, split at every ","; the empty text has none.
std::vector<std::string> splitIds(const std::string& text);

}  // namespace content
