/*
 * Names an image's fields, gives some of its state back as text and changes its picture. The free
 * setPicture finds the image on an object, loads the resource and hands the result to the member
 * setPicture, which drops a null one.
 */
#include "engine/media/image.h"

#include "engine/scene/fields.h"
#include "engine/scene/runtime.h"

#include <sstream>

namespace engine {

void FieldCodec<FillMethod>::read(const LayoutValue& v, FillMethod& out, LoadContext&) {
  out = choiceFrom<FillMethod>(
      v, {{"none", FillMethod::None}, {"horizontal", FillMethod::Horizontal}, {"radial360", FillMethod::Radial360}});
}

void Image::setPicture(PictureRef newPicture) {
  if (newPicture) picture = std::move(newPicture);
}

void Image::describe(Members& m) {
  m.field("picture", picture);
  m.field("color", color);
  m.field("fillMethod", fillMethod);
  m.field("fillOrigin", fillOrigin);
  m.field("fillClockwise", fillClockwise);
  m.field("fillAmount", fillAmount);
  m.field("preserveAspect", preserveAspect);
  m.field("raycastTarget", raycastTarget);
}

// Numbers print in the stream's default form: a fillAmount of 0.5 gives "0.5", 1 gives "1". No
// picture is an empty string, an unknown name nullopt.
std::optional<std::string> Image::property(std::string_view name) const {
  std::ostringstream out;
  if (name == "fill")
    out << fillAmount;
  else if (name == "picture")
    out << (picture ? picture->name() : "");
  else if (name == "color")
    out << color.r << ',' << color.g << ',' << color.b << ',' << color.a;
  else
    return std::nullopt;
  return out.str();
}

void setPicture(Object* object, const std::string& resourcePath) {
  // Without an image the resource is not loaded.
  if (auto* image = object ? object->get<Image>() : nullptr)
    image->setPicture(loadPicture(runtime().resources(), resourcePath));
}

}  // namespace engine
