// An avatar on the screen: the girl's or the boy's figure, dressed in the worn item of each of the five
// tabs. It dresses on start and whenever the wardrobe changes (`content::WardrobeChanged`), also while it is
// hidden, so that it shows the right clothes when it shows again.
//
// The template "Prefabs/Avatar" binds the two figures and, for each, the five images of the tabs, drawn
// in tab order (the bottoms over the tops, the neck last).
#pragma once

#include "content/events.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

#include <vector>

namespace market {

class AvatarDisplay : public engine::Behaviour {
 public:
  engine::ObjectRef girl;
  engine::ObjectRef boy;
  std::vector<engine::ObjectRef> girlClothes;  // tab 1 to 5
  std::vector<engine::ObjectRef> boyClothes;

  void describe(engine::Members& m) override;
  void onStart() override;

 private:
  void dress();
  content::Subscription wardrobeChanged_;
};

}  // namespace market
