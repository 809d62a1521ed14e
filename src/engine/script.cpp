/*
 * Drives a running game from a text script. parseScript checks every line before anything runs, so
 * the runner can convert arguments without checking them again. ScriptRunner then executes the
 * commands in order, queueing input and advancing the runtime frame by frame, while selectObject
 * and readProperty give it the objects and values to compare or print. A failed command stops the
 * run with its file and line; quit, or the game ending, stops it as a success unless an until was
 * still waiting.
 */
#include "engine/script.h"

#include "engine/component.h"
#include "engine/runtime.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>

namespace engine {
namespace {

// Verb -> how many arguments it takes (min, max); expect keeps the rest of the line as its value.
const std::map<std::string, std::pair<int, int>> kVerbs = {
    {"wait", {1, 1}},       {"frames", {1, 1}},  {"tap", {1, 1}},    {"down", {1, 1}},  {"up", {1, 1}},
    {"drag", {3, 3}},       {"back", {0, 0}},    {"expect", {3, 3}}, {"until", {3, 3}}, {"dump", {0, 1}},
    {"screenshot", {1, 1}}, {"setting", {1, 1}}, {"quit", {0, 0}}};

// A command that failed while running. run() catches this type alone and reports it; other
// exceptions pass on to its caller. Mistakes in the script's text are ScriptErrors, thrown before
// the run.
struct ScriptFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The whole text must be the number: "3px" fails because strtod stops before its end, and "inf",
// "nan" or an overflowing "1e999" fail as not finite. `out` may be written even when the result is
// false.
bool parseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out);
}

// A count of frames: a whole number, written without a fraction or an exponent, that is not negative.
bool parseCount(const std::string& text, long long& out) {
  // from_chars stops at the "e" of "1e3" or the "." of "2.0", so the end check refuses both, and a
  // number too large for long long comes back as an error. What passes here cannot make the later
  // stoll throw.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out >= 0;
}

// A distance a pointer can move: a number a float holds.
bool parseDistance(const std::string& text) {
  double number = 0;
  // The bound keeps the cast to float in the drag command defined, as a double beyond float's
  // range must not be cast.
  return parseNumber(text, number) && std::abs(number) <= std::numeric_limits<float>::max();
}

// Parts between commas, blanks kept. An empty text gives no parts, and a comma at the very end
// adds none: "1," is one part, "1,,2" is three.
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  return parts;
}

std::string formatNumber(double value) {
  std::ostringstream out;
  // Rounding leftovers such as -1e-9 are written as 0, not as "-1e-09". The stream keeps six
  // significant digits, so 12345.67 reads back as "12345.7".
  out << (std::fabs(value) < 5e-7 ? 0.0 : value);
  return out.str();
}

// Depth first, parent before children, in sibling order. Inactive objects count too, unlike in
// Object's own finds, so a script can check something that is hidden.
Object* firstInTree(Object& root, const std::function<bool(Object&)>& match) {
  if (match(root)) return &root;
  for (std::size_t i = 0; i < root.childCount(); ++i)
    if (Object* found = firstInTree(*root.child(i), match)) return found;
  return nullptr;
}

Object* childStep(Object* at, const std::string& step) {
  if (!at) return nullptr;
  double index = 0;
  // A number within range is an index; one past the last child falls through to the names, so a
  // child named "7" is found by "7" while there are fewer than eight children.
  if (parseNumber(step, index) && index >= 0 && index < static_cast<double>(at->childCount()))
    return at->child(static_cast<std::size_t>(index));
  for (std::size_t i = 0; i < at->childCount(); ++i)
    if (at->child(i)->name() == step) return at->child(i);
  return nullptr;
}

// Where a tap on the object presses: the middle of its rectangle, in canvas units.
Vec2 rectMiddle(Object& o) { return o.localToCanvas().apply((o.rectMin() + o.rectMax()) * 0.5f); }

nlohmann::json dumpObject(Object& o) {
  nlohmann::json j = {{"name", o.name()}, {"active", o.activeSelf()}};
  // Tag, components, text and children are left out when there are none, so a reader of the dump
  // must treat them as optional.
  if (!o.tag().empty()) j["tag"] = o.tag();
  Vec3 p = o.localPosition();
  j["position"] = {p.x, p.y};
  nlohmann::json components = nlohmann::json::array();
  for (auto& c : o.components()) components.push_back(c->typeName());
  if (!components.empty()) j["components"] = components;
  // Goes through the process's runtime(), so dumping an object throws when no runtime has been
  // made.
  if (auto text = readProperty(runtime(), &o, "text")) j["text"] = *text;
  nlohmann::json children = nlohmann::json::array();
  for (std::size_t i = 0; i < o.childCount(); ++i) children.push_back(dumpObject(*o.child(i)));
  if (!children.empty()) j["children"] = children;
  return j;
}

}  // namespace

std::string dumpJson(Object& object) { return dumpObject(object).dump(); }

std::vector<ScriptCommand> parseScript(std::string_view text, const std::string& file) {
  std::vector<ScriptCommand> commands;
  std::istringstream in{std::string(text)};
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    // Scripts with Windows line ends leave a carriage return here, which would otherwise end up in
    // an expected value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    ScriptCommand command{lineNumber, {}, {}};
    // Blank lines and comments are skipped after being counted, so reported line numbers match the
    // file.
    if (!(words >> command.verb) || command.verb[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation): made once, as the throw ends the loop
      throw ScriptError(file + ":" + std::to_string(lineNumber) + ": " + why + ": \"" + line + "\"");
    };
    auto verb = kVerbs.find(command.verb);
    if (verb == kVerbs.end()) fail("unknown command \"" + command.verb + "\"");
    if (command.verb == "expect" || command.verb == "until") {
      std::string selector, property, value;
      // The value is the rest of the line with its inner spaces: "expect #score text Well done"
      // gives "#score", "text" and "Well done". Selector and property end at the first blank, and
      // an empty value is refused, so a script cannot expect an empty text.
      words >> selector >> property >> std::ws;
      std::getline(words, value);
      if (selector.empty() || property.empty() || value.empty()) fail(command.verb + " needs SELECTOR PROPERTY VALUE");
      command.args = {selector, property, value};
    } else {
      for (std::string word; words >> word;) command.args.push_back(word);
      int count = static_cast<int>(command.args.size());
      if (count < verb->second.first || count > verb->second.second) fail("wrong number of arguments");
    }
    double number = 0;
    long long count = 0;
    // The argument count has been checked above, so reading args[0] here, and args[1] and args[2]
    // for drag, stays within the list.
    if (command.verb == "wait" && (!parseNumber(command.args[0], number) || number < 0))
      fail("expected a number that is not negative");
    if (command.verb == "frames" && !parseCount(command.args[0], count))
      fail("expected a whole number that is not negative");
    if (command.verb == "drag" && (!parseDistance(command.args[1]) || !parseDistance(command.args[2])))
      fail("expected drag SELECTOR DX DY");
    commands.push_back(std::move(command));
  }
  return commands;
}

// The first step chooses where to start: "#tag" or "@name" search the whole tree, anything else is
// a child of the scene's root. The steps after it go down one child each, by index or name, so
// "@Panel/2/Label" is the child Label of Panel's third child.
Object* selectObject(Object& scene, const std::string& selector) {
  std::vector<std::string> steps;
  std::stringstream in(selector);
  for (std::string step; std::getline(in, step, '/');)
    if (!step.empty()) steps.push_back(step);
  if (steps.empty()) return nullptr;
  Object* at = nullptr;
  const std::string& first = steps.front();
  // Empty steps were dropped above, so there is a first character to read.
  if (first[0] == '#')
    at = firstInTree(scene, [&](Object& o) { return o.tag() == first.substr(1); });
  else if (first[0] == '@')
    at = firstInTree(scene, [&](Object& o) { return o.name() == first.substr(1); });
  else
    at = childStep(&scene, first);
  for (std::size_t i = 1; i < steps.size(); ++i) at = childStep(at, steps[i]);
  return at;
}

std::optional<std::string> readProperty(Runtime& runtime, Object* o, const std::string& property) {
  // These two come before the null check because they belong to the run, not to an object: "expect
  // - scene 2" reaches this with no object.
  if (property == "scene") return std::to_string(runtime.sceneIndex());
  if (property == "time") return formatNumber(runtime.clock().time());
  if (!o) return std::nullopt;
  if (property == "active") return o->activeInTree() ? "true" : "false";
  if (property == "active-self") return o->activeSelf() ? "true" : "false";
  if (property == "name") return o->name();
  if (property == "tag") return o->tag();
  if (property == "child-count") return std::to_string(o->childCount());
  if (property == "sibling-index") return std::to_string(o->siblingIndex());
  if (property == "position") {
    Vec3 p = o->localPosition();
    return formatNumber(p.x) + "," + formatNumber(p.y);
  }
  if (property == "canvas-position") {
    Vec2 p = o->canvasPosition();
    return formatNumber(p.x) + "," + formatNumber(p.y);
  }
  if (property == "middle") {
    Vec2 p = rectMiddle(*o);
    return formatNumber(p.x) + "," + formatNumber(p.y);
  }
  if (property == "rotation") return formatNumber(o->localRotation().z);
  if (property == "scale") return formatNumber(o->localScale().x) + "," + formatNumber(o->localScale().y);
  if (property == "size") return formatNumber(o->size().x) + "," + formatNumber(o->size().y);
  // Components are asked last, in their order, and the first with an answer wins. A component
  // property named like one above, such as "name" or "size", is never reached.
  for (auto& c : o->components())
    if (auto value = c->property(property)) return value;
  return std::nullopt;
}

// Lists of equal length made of numbers match when each pair is within 0.01: "10,20" matches
// "10.004,19.995". If a part is no number or the lengths differ, the texts must be equal to the
// letter.
bool propertyMatches(const std::string& expected, const std::string& found) {
  auto want = splitList(expected), have = splitList(found);
  if (want.size() == have.size() && !want.empty()) {
    bool numeric = true, close = true;
    for (std::size_t i = 0; i < want.size() && numeric; ++i) {
      double a = 0, b = 0;
      numeric = parseNumber(want[i], a) && parseNumber(have[i], b);
      close = close && std::fabs(a - b) <= 0.01;
    }
    if (numeric) return close;
  }
  return expected == found;
}

std::string ScriptRunner::where(const ScriptCommand& command) const {
  return file_ + ":" + std::to_string(command.line) + ": " + command.verb;
}

// Once a frame has returned false, ended_ stays set and no further frame is run, whatever the
// count. The result says whether the game still goes on; a count of 0 runs nothing.
bool ScriptRunner::frames(Runtime& runtime, long long count) {
  for (long long i = 0; i < count && !ended_; ++i) ended_ = !runtime.runFrame();
  return !ended_;
}

int ScriptRunner::run(Runtime& runtime, std::ostream& out, std::ostream& err) {
  for (const ScriptCommand& command : commands_) {
    try {
      // False means a quiet end, by quit or by the game itself; the commands left over are dropped
      // and the run counts as passed.
      if (!execute(runtime, command, out)) return 0;
    } catch (const ScriptFailure& failure) {
      err << where(command) << ": " << failure.what() << '\n';
      return 1;
    }
  }
  return 0;
}

bool ScriptRunner::execute(Runtime& runtime, const ScriptCommand& c, std::ostream& out) {
  const std::string& verb = c.verb;
  auto object = [&](const std::string& selector) {
    Object* o = selectObject(runtime.scene(), selector);
    if (!o) throw ScriptFailure("no object matches \"" + selector + "\"");
    return o;
  };
  auto pointer = [&](Input::PointerAction action, const std::string& selector) {
    // The point is taken now and queued; the frame after it dispatches the input, so its hooks
    // have run when the next command starts.
    runtime.input().queuePointer(action, rectMiddle(*object(selector)));
    return frames(runtime, 1);
  };

  if (verb == "quit") return false;
  if (verb == "wait") {
    // The small tolerance keeps rounding in the summed frame times from costing one frame more
    // when the clock stands a hair below the target. "wait 0" runs no frame.
    double until = runtime.clock().time() + std::strtod(c.args[0].c_str(), nullptr);
    while (!ended_ && runtime.clock().time() + 1e-9 < until) frames(runtime, 1);
    return !ended_;
  }
  if (verb == "frames") return frames(runtime, std::stoll(c.args[0]));
  // The object is looked up again for the up: if the press moved it, the release follows it, and
  // if the press removed it, the tap fails.
  if (verb == "tap")
    return pointer(Input::PointerAction::Down, c.args[0]) && pointer(Input::PointerAction::Up, c.args[0]);
  if (verb == "down") return pointer(Input::PointerAction::Down, c.args[0]);
  if (verb == "drag") {
    // Down on the object, then the pointer moves DX, DY canvas units over ten frames, then up.
    Object* o = object(c.args[0]);
    // Taken once, before any frame: the path stays fixed even if the object moves along, and the
    // object pointer is not used after frames that may free it.
    Vec2 from = rectMiddle(*o);
    Vec2 by{static_cast<float>(std::strtod(c.args[1].c_str(), nullptr)),
            static_cast<float>(std::strtod(c.args[2].c_str(), nullptr))};
    runtime.input().queuePointer(Input::PointerAction::Down, from);
    constexpr int kSteps = 10;
    // Each round runs a frame before queueing its move, so the down is dispatched before the first
    // move. With DX 50 the moves lie 5, 10 and so on up to 50 units from the start; the tenth is
    // queued right before the up.
    for (int step = 1; step <= kSteps && frames(runtime, 1); ++step)
      runtime.input().queuePointer(Input::PointerAction::Move, from + by * (static_cast<float>(step) / kSteps));
    runtime.input().queuePointer(Input::PointerAction::Up, from + by);
    return frames(runtime, 1) && frames(runtime, 1);
  }
  if (verb == "up") return pointer(Input::PointerAction::Up, c.args[0]);
  if (verb == "back") {
    runtime.input().pressBack();
    return frames(runtime, 1);
  }
  if (verb == "until") {
    // Frames go on until the property holds; an object that is not there yet holds nothing.
    constexpr double kLongestWait = 300;
    // Measured on the runtime's clock, so a headless run may get through it in far less real time.
    double giveUp = runtime.clock().time() + kLongestWait;
    std::optional<std::string> found;
    while (true) {
      // Looked up anew each round, since a frame can free the object or change the scene.
      Object* o = c.args[0] == "-" ? nullptr : selectObject(runtime.scene(), c.args[0]);
      found = c.args[0] == "-" || o ? readProperty(runtime, o, c.args[1]) : std::nullopt;
      // Tested before any frame is run, so a property that already holds costs no time, and tested
      // once more after the game's last frame.
      if (found && propertyMatches(c.args[2], *found)) return true;
      // A game that ends during the wait makes the command fail, unlike wait and frames, which
      // then end the run quietly.
      if (ended_ || runtime.clock().time() > giveUp) break;
      frames(runtime, 1);
    }
    throw ScriptFailure(c.args[0] + " " + c.args[1] + ": waited for \"" + c.args[2] + "\", found \"" +
                        found.value_or("no such object or property") + "\"");
  }
  if (verb == "expect") {
    // Checked as things stand, without running a frame; "-" stands for no object, which leaves
    // only scene and time to read.
    Object* o = c.args[0] == "-" ? nullptr : object(c.args[0]);
    auto found = readProperty(runtime, o, c.args[1]);
    if (!found) throw ScriptFailure("\"" + c.args[0] + "\" has no property \"" + c.args[1] + "\"");
    if (!propertyMatches(c.args[2], *found))
      throw ScriptFailure(c.args[0] + " " + c.args[1] + ": expected \"" + c.args[2] + "\", found \"" + *found + "\"");
    return true;
  }
  if (verb == "dump") {
    Object& o = c.args.empty() ? runtime.scene() : *object(c.args[0]);
    out << nlohmann::json{{"event", "dump"}, {"tree", dumpObject(o)}}.dump() << '\n';
    return true;
  }
  if (verb == "screenshot") {
    // The runtime puts a plain Presenter in place of a null one, so the pointer is valid; the
    // plain one returns false, which fails the command.
    if (!runtime.presenter()->screenshot(c.args[0])) throw ScriptFailure("could not write " + c.args[0]);
    return true;
  }
  if (verb == "setting") {
    nlohmann::json line = {{"event", "setting-value"}, {"key", c.args[0]}};
    Settings& s = runtime.settings();
    // A missing key prints null. Otherwise getInt is tried with the lowest int as fallback: any
    // other result is printed as a number, and getting the fallback back means the value is
    // printed as text.
    if (!s.hasKey(c.args[0]))
      line["value"] = nullptr;
    else if (int sentinel = std::numeric_limits<int>::min(); s.getInt(c.args[0], sentinel) != sentinel)
      line["value"] = s.getInt(c.args[0], 0);
    else
      line["value"] = s.getString(c.args[0], "");
    out << line.dump() << '\n';
    return true;
  }
  // parseScript lets through only the verbs in kVerbs, so a verb added to that table needs its
  // branch above or it ends here.
  throw ScriptFailure("unknown command");
}

}  // namespace engine
