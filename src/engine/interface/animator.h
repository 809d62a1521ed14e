// Animation controllers: named clips of keyframes that move, turn, scale, tint, fade or switch objects at
// and below the animator's object. A trigger starts the clip that answers to it; the entry clip plays from
// the first frame. A clip that ends holds its last frame; a looping one starts over.
//
//   { "type": "Animator", "entry": "idle", "speed": 1,
//     "clips": [ { "name": "shrink", "triggers": ["kucult", "gameKucult"], "loop": false,
//                  "tracks": [ { "path": "Panel", "property": "scale",
//                                "keys": [ { "time": 0, "value": [1, 1] },
//                                          { "time": 0.5, "value": [0.2, 0.2], "ease": "easeOut" } ] } ] } ] }
//
// Properties and their values: "position" [x, y] (anchored position), "rotation" z degrees, "scale" [x, y],
// "color" [r, g, b, a] and "alpha" a (of the object's Image), "active" (0 or 1, switched without blending).
// A key's easing shapes the way from the key before it to this one; "step" holds the earlier value until
// the key's time. A key may name a mark ({"time": 0.9, "value": [0, 0], "mark": "place"}): the game sets
// the mark's value on one animator (setMark), so that one clip takes each object to a place of its own;
// until it is set, the key's own value holds.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/members.h"
#include "engine/scene/object.h"
#include "engine/scene/runtime.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

enum class Easing { Linear, EaseIn, EaseOut, EaseInOut, Step };
enum class AnimatedProperty { Position, Rotation, Scale, Color, Alpha, Active };

struct Keyframe {
  float time = 0;
  std::vector<float> value;
  Easing ease = Easing::Linear;
  std::string mark;  // "" for none
};

struct AnimationTrack {
  std::string path;  // below the animator's object; "" for the object itself
  AnimatedProperty property = AnimatedProperty::Position;
  std::vector<Keyframe> keys;  // in time order
  ObjectRef target;            // found at first use
};

struct AnimationClip {
  std::string name;
  std::vector<std::string> triggers;
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  float length() const;
};

template <>
struct FieldCodec<AnimationClip> {
  static void read(const LayoutValue& v, AnimationClip& out, LoadContext&);
};

class Animator : public Component {
 public:
  bool enabled = true;
  float speed = 1;
  std::string entry;  // the clip played from the start; "" for none
  std::vector<AnimationClip> clips;

  // Starts the clip that answers to the trigger from its beginning; an unknown trigger changes nothing.
  void trigger(const std::string& name);
  // The value of every key that names this mark, on this animator only; a value of another length than the
  // key's is not taken.
  void setMark(const std::string& name, std::vector<float> value) { marks_[name] = std::move(value); }
  // The clip now playing ("" for none) and how far into it, in clip seconds.
  const std::string& currentClip() const;
  double clipTime() const { return time_; }

  // Called by the animation system.
  void advance(double dt);

  void describe(Members& m) override;

 private:
  void play(int clip);
  void apply(AnimationTrack& track, float time);
  std::vector<float> sample(const std::vector<Keyframe>& keys, float time) const;
  const std::vector<float>& valueOf(const Keyframe& key) const;

  int current_ = -1;
  double time_ = 0;
  bool entered_ = false;
  bool fresh_ = false;  // started since the last advance
  bool held_ = false;   // ended, its last frame written
  std::map<std::string, std::vector<float>> marks_;
};

// Advances every live animator of the scene at each frame.
class AnimationSystem : public System {
 public:
  void advance(Object& scene, double dt) override;
};

}  // namespace engine
