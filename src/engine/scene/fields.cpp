/*
 * Turns the JSON values of a layout into typed fields and call arguments, and throws MemberError
 * with a readable reason when the shape is wrong. The codecs mostly delegate to `argumentFrom` and
 * the `read...` functions below, so fields and arguments obey the same checks. References to
 * objects and bindings are not resolved here: they are handed to the load context, which is given
 * the field itself to complete.
 */
#include "engine/scene/fields.h"

#include "engine/scene/resources.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace engine {
namespace {

float number(const nlohmann::json& v) {
  // Whole numbers pass too, so a layout may write 2 for 2.0; a number in quotes does not.
  if (!v.is_number()) throw MemberError("expected a number");
  return v.get<float>();
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw MemberError("expected a colour like \"#ff8800\" or \"#ff8800cc\"");
}

}  // namespace

void FieldCodec<int>::read(const LayoutValue& v, int& out, LoadContext&) { out = argumentFrom<int>(v); }
void FieldCodec<float>::read(const LayoutValue& v, float& out, LoadContext&) { out = number(v.json()); }
void FieldCodec<double>::read(const LayoutValue& value, double& out, LoadContext&) {
  if (!value.json().is_number()) throw MemberError("expected a number");
  out = value.json().get<double>();
}
void FieldCodec<bool>::read(const LayoutValue& v, bool& out, LoadContext&) { out = argumentFrom<bool>(v); }
void FieldCodec<std::string>::read(const LayoutValue& v, std::string& out, LoadContext&) {
  out = argumentFrom<std::string>(v);
}
void FieldCodec<Vec2>::read(const LayoutValue& v, Vec2& out, LoadContext&) { out = readVec2(v); }
void FieldCodec<Vec3>::read(const LayoutValue& v, Vec3& out, LoadContext&) { out = readVec3(v); }
void FieldCodec<Color>::read(const LayoutValue& v, Color& out, LoadContext&) { out = readColor(v); }

void FieldCodec<ObjectRef>::read(const LayoutValue& v, ObjectRef& out, LoadContext& context) {
  // The context receives the field by reference, so the field must stay where it is until the path
  // is resolved.
  context.deferObject(argumentFrom<std::string>(v), out);
}

void FieldCodec<TemplateRef>::read(const LayoutValue& v, TemplateRef& out, LoadContext& context) {
  out.path = argumentFrom<std::string>(v);
  // Templates, unlike object paths, are looked up at once, so a wrong path fails while this field
  // is being read.
  out.layout = context.resources().findLayout(out.path);
  if (!out.layout) throw MemberError("no template \"" + out.path + "\"");
}

void FieldCodec<Binding>::read(const LayoutValue& layoutValue, Binding& out, LoadContext& context) {
  const nlohmann::json& v = layoutValue.json();
  if (!v.is_object()) throw MemberError("expected a binding {\"target\", \"call\", \"args\"}");
  // A misspelt member is an error here instead of being silently ignored.
  for (auto& [key, member] : v.items())
    if (key != "target" && key != "call" && key != "args") throw MemberError("unknown member \"" + key + "\"");
  // A missing "call" becomes a JSON null, which then fails as "expected a text".
  std::string call = argumentFrom<std::string>(v.value("call", nlohmann::json()));
  auto dot = call.find('.');
  if (dot == std::string::npos) throw MemberError("\"call\" must be \"Type.operation\"");
  // The split is at the first dot: "Panel.show.now" gives the type "Panel" and the operation
  // "show.now".
  out.type = call.substr(0, dot);
  out.operation = call.substr(dot + 1);
  // The arguments are copied into shared storage, so the binding does not depend on the layout's
  // JSON staying alive. Without "args" the field keeps what it had.
  if (auto args = v.find("args"); args != v.end()) out.args = std::make_shared<const nlohmann::json>(*args);
  const auto target = v.find("target");
  context.deferBinding(out, target == v.end() ? std::string() : argumentFrom<std::string>(*target));
}

Vec2 readVec2(const LayoutValue& value) {
  const nlohmann::json& v = value.json();
  if (!v.is_array() || v.size() != 2) throw MemberError("expected [x, y]");
  return {number(v[0]), number(v[1])};
}

Vec3 readVec3(const LayoutValue& value) {
  const nlohmann::json& v = value.json();
  if (v.is_number()) return {0, 0, number(v)};  // a single number: rotation about z
  if (!v.is_array() || v.size() < 2 || v.size() > 3) throw MemberError("expected [x, y] or [x, y, z]");
  return {number(v[0]), number(v[1]), v.size() == 3 ? number(v[2]) : 0};
}

Color readColor(const LayoutValue& value) {
  const nlohmann::json& v = value.json();
  if (v.is_array()) {
    if (v.size() != 3 && v.size() != 4) throw MemberError("expected [r, g, b] or [r, g, b, a]");
    // Array channels are taken as written, on the scale where 1 is full, and three of them mean
    // opaque. The text form below is divided down to that scale.
    return {number(v[0]), number(v[1]), number(v[2]), v.size() == 4 ? number(v[3]) : 1.0f};
  }
  std::string s = argumentFrom<std::string>(v);
  // 'x' is no hex digit, so this call throws the colour message. The length is checked first
  // because the reads below index up to the last character.
  if (s.size() != 7 && s.size() != 9) hexDigit('x');
  if (s[0] != '#') hexDigit('x');
  // Two digits make one channel: in "#ff8800", `channel(3)` reads "88", 8 * 16 + 8 = 136, and 136
  // / 255 is about 0.53.
  auto channel = [&](std::size_t i) { return static_cast<float>(hexDigit(s[i]) * 16 + hexDigit(s[i + 1])) / 255.0f; };
  return {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
}

template <>
int argumentFrom<int>(const LayoutValue& layoutValue) {
  const nlohmann::json& value = layoutValue.json();
  // The JSON type counts, not the value: 3.0 is stored as a floating-point number and is refused.
  if (!value.is_number_integer()) throw MemberError("expected a whole number");
  // Read in the wider type first, so that 3000000000 is reported as out of range instead of being
  // cut to fit an int.
  auto n = value.get<long long>();
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
    throw MemberError("number out of range");
  return static_cast<int>(n);
}

template <>
float argumentFrom<float>(const LayoutValue& layoutValue) {
  const nlohmann::json& value = layoutValue.json();
  return number(value);
}

template <>
bool argumentFrom<bool>(const LayoutValue& layoutValue) {
  const nlohmann::json& value = layoutValue.json();
  if (!value.is_boolean()) throw MemberError("expected true or false");
  return value.get<bool>();
}

template <>
std::string argumentFrom<std::string>(const LayoutValue& layoutValue) {
  const nlohmann::json& value = layoutValue.json();
  if (!value.is_string()) throw MemberError("expected a text");
  return value.get<std::string>();
}

}  // namespace engine
