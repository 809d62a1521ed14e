/*
 * Reads keyframe clips from a layout and plays them on objects. The codec refuses malformed clips
 * with a MemberError, so playback can rely on each track it read having at least one key, its keys
 * in time order and the right number of values in each. At each frame the system advances the
 * animators: advance moves the clip time, apply finds a track's target, sample blends the keys
 * around that time, and apply writes the result. A trigger only selects a clip and rewinds it;
 * objects move at the next advance.
 */
#include "engine/interface/animator.h"

#include "engine/media/image.h"
#include "engine/scene/fields.h"
#include "engine/scene/layout.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace engine {
namespace {

Easing easingFrom(const std::string& name) {
  if (name == "linear") return Easing::Linear;
  if (name == "easeIn") return Easing::EaseIn;
  if (name == "easeOut") return Easing::EaseOut;
  if (name == "easeInOut") return Easing::EaseInOut;
  if (name == "step") return Easing::Step;
  throw MemberError("unknown easing \"" + name + "\" (linear, easeIn, easeOut, easeInOut, step)");
}

// Ties a layout name to its property and to the number of values a key must carry. Animator::apply
// indexes the sampled values by these counts without checking, so the two must agree.
struct PropertyForm {
  const char* name;
  AnimatedProperty property;
  std::size_t values;
};

constexpr PropertyForm kProperties[] = {
    {"position", AnimatedProperty::Position, 2}, {"rotation", AnimatedProperty::Rotation, 1},
    {"scale", AnimatedProperty::Scale, 2},       {"color", AnimatedProperty::Color, 4},
    {"alpha", AnimatedProperty::Alpha, 1},       {"active", AnimatedProperty::Active, 1},
};

const PropertyForm& propertyFrom(const std::string& name) {
  for (const auto& form : kProperties)
    if (name == form.name) return form;
  throw MemberError("unknown property \"" + name + "\" (position, rotation, scale, color, alpha, active)");
}

// Refuses members it does not know, so that a misspelt name is reported instead of silently
// leaving a default in place.
void onlyMembers(const nlohmann::json& v, const std::set<std::string>& allowed, const char* what) {
  if (!v.is_object()) throw MemberError(std::string("a ") + what + " must be a JSON object");
  for (auto& [key, value] : v.items())
    if (!allowed.count(key)) throw MemberError(std::string("unknown member \"") + key + "\" of a " + what);
}

Keyframe keyframeFrom(const nlohmann::json& v, std::size_t values) {
  onlyMembers(v, {"time", "value", "ease", "mark"}, "key");
  Keyframe key;
  if (!v.contains("time") || !v.at("time").is_number()) throw MemberError("a key needs a \"time\" in seconds");
  key.time = v.at("time").get<float>();
  // A missing "value" becomes null, which fails both tests below and leaves key.value empty, so
  // the size check throws.
  const auto& value = v.value("value", nlohmann::json());
  // A bare number counts as a list of one: 0.5 and [0.5] read the same.
  if (value.is_number()) key.value = {value.get<float>()};
  if (value.is_array() && std::all_of(value.begin(), value.end(), [](auto& x) { return x.is_number(); }))
    key.value = value.get<std::vector<float>>();
  if (key.value.size() != values) throw MemberError("a key's \"value\" needs " + std::to_string(values) + " number(s)");
  if (v.contains("ease")) key.ease = easingFrom(argumentFrom<std::string>(v.at("ease")));
  if (v.contains("mark")) key.mark = argumentFrom<std::string>(v.at("mark"));
  return key;
}

AnimationTrack trackFrom(const nlohmann::json& v) {
  onlyMembers(v, {"path", "property", "keys"}, "track");
  AnimationTrack track;
  track.path = argumentFrom<std::string>(v.value("path", nlohmann::json("")));
  const PropertyForm& form = propertyFrom(argumentFrom<std::string>(v.value("property", nlohmann::json())));
  track.property = form.property;
  const auto& keys = v.value("keys", nlohmann::json());
  if (!keys.is_array() || keys.empty()) throw MemberError("a track needs a list of \"keys\"");
  for (const auto& key : keys) {
    track.keys.push_back(keyframeFrom(key, form.values));
    // Overrides the key's own "ease". With a linear one, going from 0 to 1 would switch the object
    // on halfway, when the blend reaches 0.5.
    if (track.property == AnimatedProperty::Active) track.keys.back().ease = Easing::Step;
    if (track.keys.size() > 1 && track.keys.back().time < track.keys[track.keys.size() - 2].time)
      throw MemberError("the keys of a track must be in time order");
  }
  return track;
}

float eased(Easing ease, float u) {
  switch (ease) {
    case Easing::Linear:
      return u;
    case Easing::EaseIn:
      return u * u;
    case Easing::EaseOut:
      return u * (2 - u);
    case Easing::EaseInOut:
      return u * u * (3 - 2 * u);
    case Easing::Step:
      return u < 1 ? 0.0f : 1.0f;
  }
  return u;
}

// Colour and alpha belong to the target's Image; a target without one is left as it is.
void tint(Object& target, const std::vector<float>& value, bool alphaOnly) {
  auto* image = target.get<Image>();
  if (!image) return;
  if (alphaOnly)
    image->color.a = value[0];
  else
    image->color = {value[0], value[1], value[2], value[3]};
}

}  // namespace

// The last key of a track is its latest, as the keys are in time order. A track shorter than the
// clip keeps its last value until the clip ends.
float AnimationClip::length() const {
  float length = 0;
  for (const auto& track : tracks) length = std::max(length, track.keys.back().time);
  return length;
}

void FieldCodec<AnimationClip>::read(const LayoutValue& value, AnimationClip& out, LoadContext&) {
  const nlohmann::json& v = value.json();
  onlyMembers(v, {"name", "triggers", "loop", "tracks"}, "clip");
  out.name = argumentFrom<std::string>(v.value("name", nlohmann::json()));
  const auto& triggers = v.value("triggers", nlohmann::json::array());
  if (!triggers.is_array()) throw MemberError("a clip's \"triggers\" must be a list of names");
  for (const auto& trigger : triggers) out.triggers.push_back(argumentFrom<std::string>(trigger));
  out.loop = argumentFrom<bool>(v.value("loop", nlohmann::json(false)));
  const auto& tracks = v.value("tracks", nlohmann::json());
  if (!tracks.is_array() || tracks.empty()) throw MemberError("clip \"" + out.name + "\" needs a list of \"tracks\"");
  try {
    for (const auto& track : tracks) out.tracks.push_back(trackFrom(track));
  } catch (const MemberError& e) {
    // Adds the clip's name, since errors from tracks and keys do not say which clip they are in.
    throw MemberError("clip \"" + out.name + "\": " + e.what());
  }
}

void Animator::describe(Members& m) {
  m.field("enabled", enabled);
  m.field("speed", speed);
  m.field("entry", entry);
  m.field("clips", clips);
}

// The first clip in the list that names the trigger wins. Triggering the clip already playing
// restarts it.
void Animator::trigger(const std::string& name) {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (std::find(clips[i].triggers.begin(), clips[i].triggers.end(), name) != clips[i].triggers.end()) {
      play(static_cast<int>(i));
      return;
    }
}

const std::string& Animator::currentClip() const {
  // Static, so that the returned reference outlives the call.
  static const std::string none;
  return current_ >= 0 ? clips[current_].name : none;
}

void Animator::play(int clip) {
  current_ = clip;
  time_ = 0;
  fresh_ = true;
  held_ = false;
}

void Animator::advance(double dt) {
  // Time stands still while the animator is disabled or inactive. A clip triggered meanwhile keeps
  // fresh_ set and so starts with its first frame once advancing goes on.
  if (!enabled || !object().activeInTree()) return;
  if (!entered_) {
    entered_ = true;
    // A trigger fired before the first frame wins over the entry clip.
    if (current_ < 0)
      for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == entry) play(static_cast<int>(i));
  }
  // A clip shows its first frame in the frame it was started.
  if (fresh_)
    fresh_ = false;
  else
    time_ += dt * speed;
  // time_ has already moved on, so clipTime() keeps growing while a finished clip is held.
  if (current_ < 0 || held_) return;
  AnimationClip& clip = clips[current_];
  double length = clip.length();
  // A looping clip wraps: at time 5 with length 2 it shows 1. One of length 0 cannot wrap, so it
  // takes the other branch, is written once and then held.
  double at = time_;
  if (clip.loop && length > 0)
    at = std::fmod(time_, length);
  else if (time_ >= length) {
    // The last frame is written once and then left alone, so the game may change what the clip moved.
    at = length;
    held_ = true;
  }
  for (auto& track : clip.tracks) apply(track, static_cast<float>(at));
}

// A mark's value is used only if it is as long as the key's own, because sample indexes both ends
// of a blend by the same count.
const std::vector<float>& Animator::valueOf(const Keyframe& key) const {
  if (key.mark.empty()) return key.value;
  auto found = marks_.find(key.mark);
  return found != marks_.end() && found->second.size() == key.value.size() ? found->second : key.value;
}

std::vector<float> Animator::sample(const std::vector<Keyframe>& keys, float time) const {
  if (time <= keys.front().time) return valueOf(keys.front());
  if (time >= keys.back().time) return valueOf(keys.back());
  // Finds the first key later than `time`. The two returns above ensure that it exists and has a
  // key before it; that key is not later than `time`, so the division below is never by zero, even
  // where keys share a time.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const std::vector<float>& from = valueOf(*(next - 1));
  const std::vector<float>& to = valueOf(*next);
  // From 1 at 0 s to 0.2 at 0.5 s with easeOut, time 0.25 gives a share of 0.5, eased to 0.75, and
  // so the value 1 - 0.8 * 0.75 = 0.4.
  float u = eased(next->ease, (time - (next - 1)->time) / (next->time - (next - 1)->time));
  std::vector<float> value(from.size());
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = from[i] + (to[i] - from[i]) * u;
  return value;
}

void Animator::apply(AnimationTrack& track, float time) {
  // The target is looked up once and kept; while the reference is empty, the lookup is repeated at
  // each call.
  if (!track.target) track.target = ObjectRef(objectAtPath(object(), track.path));
  Object* target = track.target.get();
  if (!target) return;
  std::vector<float> v = sample(track.keys, time);
  switch (track.property) {
    case AnimatedProperty::Position:
      target->setAnchoredPosition({v[0], v[1]});
      break;
    case AnimatedProperty::Rotation: {
      // Only z is animated; x and y are written back as they were.
      Vec3 r = target->localRotation();
      target->setLocalRotation({r.x, r.y, v[0]});
      break;
    }
    case AnimatedProperty::Scale: {
      Vec3 s = target->localScale();
      target->setLocalScale({v[0], v[1], s.z});
      break;
    }
    case AnimatedProperty::Color:
      tint(*target, v, false);
      break;
    case AnimatedProperty::Alpha:
      tint(*target, v, true);
      break;
    case AnimatedProperty::Active:
      target->setActive(v[0] >= 0.5f);
      break;
  }
}

void AnimationSystem::advance(Object& scene, double dt) {
  scene.forEachInTree([dt](Object& object) {
    for (const auto& c : object.components())
      if (auto* animator = dynamic_cast<Animator*>(c.get())) animator->advance(dt);
  });
}

}  // namespace engine
