// The "Label" component: a text in the game's rounded font, placed in its object's rectangle by alignment,
// wrapped at the rectangle's width, optionally shrunk until it fits, optionally outlined so that it reads
// on any background. How lines break and words are cut is in text_layout.h.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

template <>
struct FieldCodec<HorizontalAlign> {
  static void read(const LayoutValue& v, HorizontalAlign& out, LoadContext&);
};
template <>
struct FieldCodec<VerticalAlign> {
  static void read(const LayoutValue& v, VerticalAlign& out, LoadContext&);
};

class Label : public Component {
 public:
  std::string text;     // UTF-8
  float fontSize = 60;  // canvas units; the largest size when bestFit is on
  Color color{0, 0, 0, 1};
  HorizontalAlign align = HorizontalAlign::Center;
  VerticalAlign verticalAlign = VerticalAlign::Middle;
  bool wrap = true;      // break lines at the rectangle's width; off: only at line breaks in the text
  bool bestFit = false;  // shrink from fontSize down to minFontSize until the text fits the rectangle
  float minFontSize = 10;
  // A ring of this colour and width (canvas units) around every letter; none while the width is 0.
  Color outlineColor{1, 1, 1, 1};
  float outlineWidth = 0;
  // A text of items joined by this separator breaks only at it ("" breaks at every blank).
  std::string separator;
  // Labels of one size group that are shown together are drawn at one size: the largest all of them fit.
  std::string sizeGroup;
  bool raycastTarget = true;

  void describe(Members& m) override;
  bool catchesPointer() const override { return raycastTarget; }
  // "text".
  std::optional<std::string> property(std::string_view name) const override;
};

// Sets the text of the object's label; nothing happens without an object or a label.
void setLabelText(Object* object, const std::string& text);

}  // namespace engine
