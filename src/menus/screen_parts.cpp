/*
 * Finds scene objects by tag and puts a language's flag on an image, trying the shipped pictures
 * before the media cache.
 */
#include "menus/screen_parts.h"

#include "content/media_cache.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/picture.h"
#include "engine/resources.h"
#include "engine/runtime.h"

namespace menus {

engine::Object* sceneObjectTagged(const std::string& tag) { return engine::runtime().scene().findByTag(tag); }

void showFlag(engine::Behaviour& owner, const content::CategoryModel::LanguageModel& language,
              engine::Object& target) {
  engine::Runtime& rt = engine::runtime();
  // The shipped picture goes by the base name under Sprites/; the download gets the whole
  // languageImageName and ends the call here, so the picture and colour below are set for shipped
  // flags alone.
  engine::PictureRef flag = engine::loadPicture(rt.resources(), "Sprites/" + engine::baseName(language.languageImageName));
  if (!flag) {
    owner.start(content::imageDownloadFromServer(language.languageImageName, engine::ObjectRef(&target), true));
    return;
  }
  auto* image = target.get<engine::Image>();
  if (!image) return;
  image->setPicture(flag);
  image->color = engine::Color{1, 1, 1, 1};
}

}  // namespace menus
