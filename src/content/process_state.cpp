/*
 * Finds the selected language in the loaded catalogue; the pointer is good only while that
 * catalogue is kept alive.
 */
#include "content/process_state.h"

namespace state {

const content::CategoryModel::LanguageModel* currentLanguage() {
  const auto& languages = LevelControllerScript::languages;
  int index = LevelControllerScript::currentLanguage;
  if (!languages || index < 0 || index >= static_cast<int>(languages->size())) return nullptr;
  return &(*languages)[static_cast<std::size_t>(index)];
}

}  // namespace state
