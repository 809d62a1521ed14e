// The "Image" component: a picture (or a plain colour) filling its object's rectangle, tinted by a colour,
// optionally cut by a fill amount: a horizontal bar or a 360 degree ring.
#pragma once

#include "engine/core/math.h"
#include "engine/media/picture.h"
#include "engine/scene/component.h"

namespace engine {

enum class FillMethod { None, Horizontal, Radial360 };

template <>
struct FieldCodec<FillMethod> {
  static void read(const LayoutValue& v, FillMethod& out, LoadContext&);
};

class Image : public Component {
 public:
  PictureRef picture;  // null: the rectangle is filled with the colour alone
  Color color;
  FillMethod fillMethod = FillMethod::None;
  // Where the fill starts. Horizontal: 0 left, 1 right. Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1;  // 0..1, used by the fill methods only
  // Keeps the picture's proportions, centred in the rectangle.
  bool preserveAspect = false;
  bool raycastTarget = true;

  // Shows a newly loaded or downloaded picture. A null one (it did not decode, and said so in the log) keeps
  // the current look.
  void setPicture(PictureRef newPicture);

  void describe(Members& m) override;
  bool catchesPointer() const override { return raycastTarget; }
  // "fill" (the fill amount), "picture" (its name, "" for none), "color" (r,g,b,a).
  std::optional<std::string> property(std::string_view name) const override;
};

// Shows the picture resource ("Sprites/packs/type1") on the object's image; nothing happens without an
// object or an image.
void setPicture(Object* object, const std::string& resourcePath);

}  // namespace engine
