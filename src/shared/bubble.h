// Bubbles: the moving, poppable objects of every screen. A screen makes one from a bubble template, may
// put it in a group and sets it going with setOff; the bubble then handles its entry, drift, taps, bursts
// and removal. What it does follows its kind (BubbleKind).
//
// The template's root carries this behaviour and an animator with the entry triggers ("start" + the kind's
// number, with "_boy" for the boy's side: start0..start4, start0_boy..start4_boy, start10). The layout
// binds the body (the part that rises, drifts and bursts: its animator plays "start" to burst, "burn",
// "turn_around" and "turn_continuous"), the picture (with a ConceptToken, its collider off until it is
// freed) and the button that takes taps; it may bind a shell, a collider below the body that keeps answer
// bubbles apart, which decoration bubbles drop, so that they float through everything and push nothing.
#pragma once

#include "content/game_session.h"
#include "engine/media/sound.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/scene/layout.h"
#include "engine/scene/members.h"
#include "engine/scene/object.h"
#include "shared/bubble_group.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace shared {

// What a bubble is for. The numbers name the entry clips ("start3"), so they stay as the templates spell
// them. An answer bubble shows a concept and pops as an answer; a choice bubble (the language screen's
// flags) pops the same way and drifts upwards; a decoration bubble has no picture, bursts alone when tapped
// and on its own after a while, and takes one of four paths.
enum class BubbleKind { Answer = 0, Decoration1 = 1, Decoration2 = 2, Decoration3 = 3, Decoration4 = 4, Choice = 10 };

bool isDecoration(BubbleKind kind);
// The decoration bubble of path n, 1 to 4 (held within them).
BubbleKind decorationKind(int path);

class Bubble : public engine::Behaviour {
 public:
  engine::ObjectRef body;
  engine::ObjectRef picture;
  engine::ObjectRef tapButton;
  engine::ObjectRef shell;      // none: the body's own colliders are all there is
  engine::ObjectRef highlight;  // shown to draw the eye to this bubble; none: it cannot be highlighted
  engine::PhysicsMaterial tokenMaterial;
  // Called on every tap, before the bubble reacts to it, whether or not the pop is accepted.
  std::function<void()> tapped;

  void describe(engine::Members& m) override;
  void fixedTick() override;

  void join(std::shared_ptr<BubbleGroup> group);
  // Sets the bubble going: its entry by kind and avatar, then its drift. Decoration bubbles burst on
  // their own between `lifetime` + 1.5 and `lifetime` + 10 seconds; `range` widens the drift.
  void setOff(BubbleKind kind, float lifetime, int range);
  // What a tap does: an answer or choice bubble pops (while its group accepts pops), a decoration bubble
  // bursts. Before setOff it does nothing.
  void tap();
  // The preset bubbles of the category screen: burst open, straighten, then turn round and keep turning.
  void burstOpen();
  // Draws the eye to this bubble.
  void showHighlight();
  // Bursts this bubble alone, as a pop's sweep would, once.
  void burst();

  // None before setOff.
  std::optional<BubbleKind> kind() const { return kind_; }
  bool popped() const { return popped_; }

 private:
  engine::Sequence enter(float lifetime, int range);
  void popAsAnswer();
  engine::Sequence burstLater(engine::ObjectRef bubble, float seconds);
  engine::Sequence freePicture(float seconds);
  engine::Sequence openUp();
  engine::Sequence turn();
  void straighten();
  engine::SoundPlayer& popSound();

  std::optional<BubbleKind> kind_;
  bool burstStarted_ = false;
  bool popped_ = false;
  bool straightening_ = false;
  bool turnWhenUpright_ = false;
  std::shared_ptr<BubbleGroup> group_;
};

// A new bubble of the template under `parent`, or null (with a line in the log, and nothing left behind)
// when the template carries no Bubble on its root.
Bubble* makeBubble(const engine::TemplateRef& bubbleTemplate, engine::Object& parent);

// The entry trigger of a kind: "start" + its number, with "_boy" for the boy avatar except for choice
// bubbles.
std::string entryTrigger(BubbleKind kind, content::Avatar avatar);
// Pop volume of a body this tall: height / 330, at most 0.7.
float popVolume(float bodyHeight);
// One straightening step of a tilted bubble body: the new angle for an angle z in [0, 360).
float straightenedBodyAngle(float z);
// An angle about the screen axis as 0 up to 360 degrees.
float screenAngle(float degrees);
// Turns the object to this angle about the screen axis, keeping its other two angles.
void setScreenAngle(engine::Object& object, float degrees);

}  // namespace shared

namespace engine {

// Layouts name kinds by words: "answer", "decoration1" to "decoration4", "choice".
template <>
struct FieldCodec<shared::BubbleKind> {
  static void read(const LayoutValue& v, shared::BubbleKind& out, LoadContext&);
};

}  // namespace engine
