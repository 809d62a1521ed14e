/*
 * Connects a text label to its JSON form. The two codecs turn alignment words into enum values,
 * describe() ties JSON member names to the label's fields, and property() gives the text out by
 * name.
 */
#include "engine/label.h"

#include "engine/fields.h"

namespace engine {

// The match is exact: "Left" with a capital throws MemberError and leaves out as it was.
void FieldCodec<HorizontalAlign>::read(const nlohmann::json& v, HorizontalAlign& out, LoadContext&) {
  std::string name = argumentFrom<std::string>(v);
  if (name == "left")
    out = HorizontalAlign::Left;
  else if (name == "center")
    out = HorizontalAlign::Center;
  else if (name == "right")
    out = HorizontalAlign::Right;
  else
    throw MemberError("expected \"left\", \"center\" or \"right\"");
}

void FieldCodec<VerticalAlign>::read(const nlohmann::json& v, VerticalAlign& out, LoadContext&) {
  std::string name = argumentFrom<std::string>(v);
  if (name == "top")
    out = VerticalAlign::Top;
  else if (name == "middle")
    out = VerticalAlign::Middle;
  else if (name == "bottom")
    out = VerticalAlign::Bottom;
  else
    throw MemberError("expected \"top\", \"middle\" or \"bottom\"");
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
  m.field("raycastTarget", raycastTarget);
}

// Only "text" can be read this way; another name gives nullopt, not an empty string.
std::optional<std::string> Label::property(std::string_view name) const {
  if (name == "text") return text;
  return std::nullopt;
}

}  // namespace engine
