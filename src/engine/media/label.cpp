/*
 * Names a label's fields, turns alignment words into enum values, gives the text and colour back
 * as strings and replaces the text. Nothing is measured or drawn here: these functions only read
 * and write the component's members.
 */
#include "engine/media/label.h"

#include <sstream>

#include "engine/scene/fields.h"
#include "engine/scene/object.h"

namespace engine {

void FieldCodec<HorizontalAlign>::read(const LayoutValue& v, HorizontalAlign& out, LoadContext&) {
  out = choiceFrom<HorizontalAlign>(
      v, {{"left", HorizontalAlign::Left}, {"center", HorizontalAlign::Center}, {"right", HorizontalAlign::Right}});
}

void FieldCodec<VerticalAlign>::read(const LayoutValue& v, VerticalAlign& out, LoadContext&) {
  out = choiceFrom<VerticalAlign>(
      v, {{"top", VerticalAlign::Top}, {"middle", VerticalAlign::Middle}, {"bottom", VerticalAlign::Bottom}});
}

void Label::describe(Members& m) {
  m.field("text", text);
  m.field("fontSize", fontSize);
  m.field("color", color);
  m.field("align", align);
  m.field("verticalAlign", verticalAlign);
  m.field("wrap", wrap);
  m.field("bestFit", bestFit);
  m.field("minFontSize", minFontSize);
  m.field("outlineColor", outlineColor);
  m.field("outlineWidth", outlineWidth);
  m.field("separator", separator);
  m.field("sizeGroup", sizeGroup);
  m.field("raycastTarget", raycastTarget);
}

std::optional<std::string> Label::property(std::string_view name) const {
  if (name == "text") return text;
  if (name == "color") {
    // The default opaque black gives "0,0,0,1", in the order r, g, b, a.
    std::ostringstream out;
    out << color.r << ',' << color.g << ',' << color.b << ',' << color.a;
    return out.str();
  }
  // An empty text is still a value, an empty string; nullopt is for names not handled above,
  // fontSize among them.
  return std::nullopt;
}

void setLabelText(Object* object, const std::string& text) {
  // The text replaces the old one whole; size, wrapping and alignment stay as they were.
  if (auto* label = object ? object->get<Label>() : nullptr) label->text = text;
}

}  // namespace engine
