// How layout values become field values. A component's field of any of these types can be set by a
// layout; presentation types add their own codecs beside their classes.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/layout.h"
#include "engine/scene/members.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace engine {

template <>
struct FieldCodec<int> {
  static void read(const LayoutValue& v, int& out, LoadContext&);
};
template <>
struct FieldCodec<float> {
  static void read(const LayoutValue& v, float& out, LoadContext&);
};
template <>
struct FieldCodec<double> {
  static void read(const LayoutValue& v, double& out, LoadContext&);
};
template <>
struct FieldCodec<bool> {
  static void read(const LayoutValue& v, bool& out, LoadContext&);
};
template <>
struct FieldCodec<std::string> {
  static void read(const LayoutValue& v, std::string& out, LoadContext&);
};
template <>
struct FieldCodec<Vec2> {
  static void read(const LayoutValue& v, Vec2& out, LoadContext&);
};
template <>
struct FieldCodec<Vec3> {
  static void read(const LayoutValue& v, Vec3& out, LoadContext&);
};
template <>
struct FieldCodec<Color> {
  static void read(const LayoutValue& v, Color& out, LoadContext&);
};
template <>
struct FieldCodec<ObjectRef> {
  static void read(const LayoutValue& v, ObjectRef& out, LoadContext&);
};
template <>
struct FieldCodec<TemplateRef> {
  static void read(const LayoutValue& v, TemplateRef& out, LoadContext&);
};
template <>
struct FieldCodec<Binding> {
  static void read(const LayoutValue& v, Binding& out, LoadContext&);
};
template <>
struct NamesObjects<ObjectRef> : std::true_type {};
template <>
struct NamesObjects<Binding> : std::true_type {};
template <class T>
struct NamesObjects<std::vector<T>> : NamesObjects<T> {};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void read(const LayoutValue& v, std::vector<T>& out, LoadContext& context) {
    if (!v.isList()) throw MemberError("expected a list");
    out.clear();
    out.reserve(v.size());  // references into the list are deferred: it must not move after this
    for (std::size_t i = 0; i < v.size(); ++i) FieldCodec<T>::read(v.at(i), out.emplace_back(), context);
  }
};

// A record of object references that a layout gives as one object, such as one entry of a list of level
// buttons: {"button": "Canvas/Level1", "label": "Canvas/Level1/Text"}. The record lists its members,
//   static constexpr std::array references{ReferenceMember<LevelButton>{"button", &LevelButton::button}, ...};
// a member the layout leaves out stays null, an unknown one is an error.
template <class R>
struct ReferenceMember {
  const char* name;
  ObjectRef R::*member;
};

template <class R>
concept ReferenceRecord = requires {
  R::references;
};

template <class R>
requires ReferenceRecord<R>
struct NamesObjects<R> : std::true_type {
};

template <class R>
requires ReferenceRecord<R>
struct FieldCodec<R> {
  static void read(const LayoutValue& v, R& out, LoadContext& context) {
    if (!v.isRecord()) throw MemberError("expected an object of object paths");
    for (const auto& member : v.members()) {
      const std::string& key = member.first;
      auto known = std::find_if(R::references.begin(), R::references.end(),
                                [&](const ReferenceMember<R>& m) { return key == m.name; });
      if (known == R::references.end()) throw MemberError("unknown member \"" + key + "\"");
      FieldCodec<ObjectRef>::read(member.second, out.*(known->member), context);
    }
  }
};

// A value named by one of a few words ("left", "center", "right"); any other is an error listing them.
template <class E>
E choiceFrom(const LayoutValue& v, std::initializer_list<std::pair<const char*, E>> choices) {
  std::string name = argumentFrom<std::string>(v);
  std::string expected;
  for (const auto& [word, value] : choices) {
    if (name == word) return value;
    expected += (expected.empty() ? "\"" : ", \"") + std::string(word) + "\"";
  }
  throw MemberError("expected one of " + expected);
}

Vec2 readVec2(const LayoutValue& v);
Vec3 readVec3(const LayoutValue& v);
Color readColor(const LayoutValue& v);

}  // namespace engine
