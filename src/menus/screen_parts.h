// Small pieces the three menu screens share.
#pragma once

#include "content/catalogue.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/label.h"
#include "engine/sound.h"

#include <string>

namespace menus {

// An object of the current scene by tag (active objects only); null when there is none.
engine::Object* sceneObjectTagged(const std::string& tag);

// Shows the language's flag on the image of `target`: the shipped picture when there is one, else the
// media cache's copy, fetched by a sequence of `owner`. The image becomes opaque white, so that the
// placeholder's tint (a bubble's empty picture is see-through) neither hides nor colours the flag.
void showFlag(engine::Behaviour& owner, const content::CategoryModel::LanguageModel& language,
              engine::Object& target);

}  // namespace menus
