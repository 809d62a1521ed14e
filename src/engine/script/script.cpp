/*
 * Turns script text into commands and then runs them against a Runtime, one after another. Parsing
 * reads each line into a typed action and throws ScriptError at the first malformed one, so
 * nothing runs from a script that does not parse. Running visits each action with the lambda for
 * its type, which finds objects by selector, queues input, advances frames or compares properties.
 * A false result ends the script quietly, while a ScriptFailure ends it with a message and exit
 * code 1. Once a frame reports that the game is over, ended_ stays set and no further frame runs.
 */
#include "engine/script/script.h"

#include "engine/interface/button.h"
#include "engine/scene/component.h"
#include "engine/scene/runtime.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <sstream>

namespace engine {
namespace {

using Command = ScriptCommand;

// One lambda for each kind of command, for std::visit.
template <class... Runs>
struct Overloaded : Runs... {
  using Runs::operator()...;
};
// Lets Overloaded{...} take its base types from the lambdas it is given, since a lambda's type
// cannot be written out.
template <class... Runs>
Overloaded(Runs...) -> Overloaded<Runs...>;

// A well-formed command that failed while running, as opposed to ScriptError for a malformed line.
// It carries only the reason; ScriptRunner::run catches it and puts the file, line and verb in
// front.
struct ScriptFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The number must reach to the end of the text: "3x" and "3 " fail, as do "inf", "nan" and
// "1e999", which overflows to infinity. Leading space is accepted, because strtod skips it. `out`
// may be written even when the result is false.
bool parseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out);
}

// A count of frames: a whole number, written without a fraction or an exponent, that is not negative.
bool parseCount(const std::string& text, long long& out) {
  // from_chars stops at the first character that is no digit, so "1.5" and "1e3" leave `end` short
  // of the text's end and are refused. A number too big for long long gives an error instead of
  // wrapping.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out >= 0;
}

// A distance a pointer can move: a number a float holds.
std::optional<float> parseDistance(const std::string& text) {
  double number = 0;
  // The range check has to come before the cast, since converting a double beyond a float's range
  // is undefined.
  if (!parseNumber(text, number) || std::abs(number) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(number);
}

// Empty text gives no parts, and a comma at the very end adds none: "1,2," gives "1" and "2". An
// empty part in the middle is kept, so "1,,2" gives three.
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  return parts;
}

// Values nearer to zero than 5e-7 print as "0", so rounding noise such as -1e-9 does not show as
// "-1e-09". Others get the stream's default six significant digits: 1234567 prints as
// "1.23457e+06".
std::string formatNumber(double value) {
  std::ostringstream out;
  out << (std::fabs(value) < 5e-7 ? 0.0 : value);
  return out.str();
}

// Searches depth first, a parent before its children and siblings in order, so among several
// matches the first in that order wins.
Object* firstInTree(Object& root, const std::function<bool(Object&)>& match) {
  if (match(root)) return &root;
  for (std::size_t i = 0; i < root.childCount(); ++i)
    if (Object* found = firstInTree(*root.child(i), match)) return found;
  return nullptr;
}

// Where a tap on the object presses: the middle of its rectangle, in canvas units.
Vec2 rectMiddle(Object& o) { return o.localToCanvas().apply((o.rectMin() + o.rectMax()) * 0.5f); }

// An object counts as within itself.
bool isWithin(const Object& inner, const Object& outer) {
  for (const Object* o = &inner; o; o = o->parent())
    if (o == &outer) return true;
  return false;
}

// Why a press on the object would not reach it as a child's finger would, or "" when it would: a script
// that taps what a child could not is wrong, and must not go on as if the tap had landed.
std::string whyTapMisses(Runtime& runtime, Object& o, Vec2 at) {
  if (!o.activeInTree()) return "it is not active";
  if (!runtime.input().onCanvas(at))
    return "it lies outside the canvas, at " + formatNumber(at.x) + "," + formatNumber(at.y);
  Object* target = Input::targetAt(runtime.scene(), at);
  // What lies under the point may be a part of the object, such as a label on a button, or
  // something that contains it. Only a target on another branch of the tree covers it.
  if (target && !isWithin(*target, o) && !isWithin(o, *target)) return "it is covered by \"" + target->name() + "\"";
  Object* handler = pointerHandlerFor(target);
  if (!handler) return "it takes no tap";
  // The button asked is the one on the handler, which need not be the object the script named. A
  // handler without a Button passes.
  if (const Button* button = handler->get<Button>(); button && !button->interactable) return "it is not interactable";
  return "";
}

nlohmann::json dumpObject(Object& o) {
  // "active" is the object's own flag, so a child of a hidden parent can still show true here.
  // Tag, components, text and children are left out when there are none.
  nlohmann::json j = {{"name", o.name()}, {"active", o.activeSelf()}};
  if (!o.tag().empty()) j["tag"] = o.tag();
  Vec3 p = o.localPosition();
  j["position"] = {p.x, p.y};
  nlohmann::json components = nlohmann::json::array();
  for (auto& c : o.components()) components.push_back(c->typeName());
  if (!components.empty()) j["components"] = components;
  if (auto text = readProperty(runtime(), &o, "text")) j["text"] = *text;
  nlohmann::json children = nlohmann::json::array();
  for (std::size_t i = 0; i < o.childCount(); ++i) children.push_back(dumpObject(*o.child(i)));
  if (!children.empty()) j["children"] = children;
  return j;
}

}  // namespace

// Gives the bare tree; the dump command wraps the same tree in an event record.
std::string dumpJson(Object& object) { return dumpObject(object).dump(); }

namespace {

// The line being read, for the error that names it.
struct ScriptLine {
  // The file and text are references, so a ScriptLine must not outlive the strings it was made
  // from.
  const std::string& file;
  int number;
  const std::string& text;

  ScriptError error(const std::string& why) const {
    return ScriptError(file + ":" + std::to_string(number) + ": " + why + ": \"" + text + "\"");
  }
};

// The words of the line after the verb; an error unless there are from `fewest` to `most` of them.
std::vector<std::string> arguments(std::istringstream& words, std::size_t fewest, std::size_t most,
                                   const ScriptLine& line) {
  // Words are split at white space and there is no quoting, so a selector with a space in it
  // counts as two arguments.
  std::vector<std::string> args;
  for (std::string word; words >> word;) args.push_back(word);
  if (args.size() < fewest || args.size() > most) throw line.error("wrong number of arguments");
  return args;
}

// Element 0 exists because arguments has already thrown unless there is exactly one word.
std::string oneArgument(std::istringstream& words, const ScriptLine& line) { return arguments(words, 1, 1, line)[0]; }

// SELECTOR PROPERTY VALUE, the value being the rest of the line.
Command::PropertyCheck propertyCheck(const std::string& verb, std::istringstream& words, const ScriptLine& line) {
  Command::PropertyCheck check;
  // std::ws drops the space before the value, but spaces inside and after it stay: "expect @title
  // text Hello world" gives the value "Hello world". An empty value is an error.
  words >> check.selector >> check.property >> std::ws;
  std::getline(words, check.value);
  if (check.selector.empty() || check.property.empty() || check.value.empty())
    throw line.error(verb + " needs SELECTOR PROPERTY VALUE");
  return check;
}

// The verb has already been taken from `words`. Each branch reads and checks all the rest, so a
// surplus word is an error too.
Command::Action readAction(const std::string& verb, std::istringstream& words, const ScriptLine& line) {
  if (verb == "wait") {
    double seconds = 0;
    if (!parseNumber(oneArgument(words, line), seconds) || seconds < 0)
      throw line.error("expected a number that is not negative");
    return Command::Wait{seconds};
  }
  if (verb == "frames") {
    long long count = 0;
    if (!parseCount(oneArgument(words, line), count)) throw line.error("expected a whole number that is not negative");
    return Command::Frames{count};
  }
  if (verb == "tap") return Command::Tap{oneArgument(words, line)};
  if (verb == "down") return Command::Press{Input::PointerAction::Down, oneArgument(words, line)};
  if (verb == "up") return Command::Press{Input::PointerAction::Up, oneArgument(words, line)};
  if (verb == "drag") {
    const std::vector<std::string> args = arguments(words, 3, 3, line);
    const std::optional<float> dx = parseDistance(args[1]);
    const std::optional<float> dy = parseDistance(args[2]);
    if (!dx || !dy) throw line.error("expected drag SELECTOR DX DY");
    return Command::Drag{args[0], Vec2{*dx, *dy}};
  }
  if (verb == "back") {
    // Called only for its check that nothing follows the verb.
    arguments(words, 0, 0, line);
    return Command::Back{};
  }
  // Expect and Until hold the same fields; being separate types is what lets std::visit tell them
  // apart.
  if (verb == "expect") return Command::Expect{propertyCheck(verb, words, line)};
  if (verb == "until") return Command::Until{propertyCheck(verb, words, line)};
  if (verb == "dump") {
    const std::vector<std::string> args = arguments(words, 0, 1, line);
    return Command::Dump{args.empty() ? std::nullopt : std::optional(args[0])};
  }
  if (verb == "screenshot") return Command::Screenshot{oneArgument(words, line)};
  if (verb == "setting") return Command::Setting{oneArgument(words, line)};
  if (verb == "quit") {
    arguments(words, 0, 0, line);
    return Command::Quit{};
  }
  throw line.error("unknown command \"" + verb + "\"");
}

}  // namespace

std::vector<ScriptCommand> parseScript(std::string_view text, const std::string& file) {
  std::vector<ScriptCommand> commands;
  std::istringstream in{std::string(text)};
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    // Skipped lines count too, so the numbers in messages match the file.
    ++lineNumber;
    // getline removes only the '\n'. With Windows line ends the '\r' would otherwise become part
    // of an expected value, which runs to the end of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string verb;
    // Reading the verb fails on a blank line, so verb[0] is looked at only when there is a verb. A
    // '#' further along a line starts no comment.
    if (!(words >> verb) || verb[0] == '#') continue;
    // The action is built first because readAction still needs the verb, which the next line moves
    // away.
    Command::Action action = readAction(verb, words, ScriptLine{file, lineNumber, line});
    commands.push_back({lineNumber, std::move(verb), std::move(action)});
  }
  return commands;
}

Object* selectObject(Object& scene, const std::string& selector) {
  // Leading slashes are passed over; a selector that is empty or only slashes matches nothing.
  const std::size_t begin = selector.find_first_not_of('/');
  if (begin == std::string::npos) return nullptr;
  // For "#canvas/2/0", `first` is "#canvas" and "/2/0" is left for objectAtPath. Without a slash
  // `end` is npos, and substr then takes all that remains.
  const std::size_t end = selector.find('/', begin);
  const std::string first = selector.substr(begin, end - begin);
  // A tag or a name is looked for anywhere in the tree; the steps after it go down from what it found.
  Object* at = nullptr;
  if (first[0] == '#')
    at = firstInTree(scene, [&](Object& o) { return o.tag() == first.substr(1); });
  else if (first[0] == '@')
    at = firstInTree(scene, [&](Object& o) { return o.name() == first.substr(1); });
  else
    return objectAtPath(scene, selector);
  return at && end != std::string::npos ? objectAtPath(*at, selector.substr(end)) : at;
}

std::optional<std::string> readProperty(Runtime& runtime, Object* o, const std::string& property) {
  // The run's own properties come before the null check, so that they can be read with "-" as the
  // selector.
  if (property == "scene") return std::to_string(runtime.sceneIndex());
  if (property == "time") return formatNumber(runtime.clock().time());
  if (!o) return std::nullopt;
  // "active" needs the parents to be active as well, while "active-self" is the object's own flag.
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
  // Components are asked last and in order: a built-in name above hides a component's property of
  // that name, and the first component with an answer wins.
  for (auto& c : o->components())
    if (auto value = c->property(property)) return value;
  return std::nullopt;
}

// Compares as numbers only when both lists have the same length and every part parses: "1,2"
// matches "1.004,2", but not "1.02,2". Otherwise the texts must be equal, so "1,2" does not match
// "1,2,3".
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

// A frame that reports the end has still run, yet the result is false even if it was the last one
// asked for. A count of 0 runs nothing and just tells whether the game goes on.
bool ScriptRunner::frames(Runtime& runtime, long long count) {
  for (long long i = 0; i < count && !ended_; ++i) ended_ = !runtime.runFrame();
  return !ended_;
}

int ScriptRunner::run(Runtime& runtime, std::ostream& out, std::ostream& err) {
  for (const ScriptCommand& command : commands_) {
    try {
      // False means that the script is over, by quit or because the game ended. Neither is a
      // failure, so the commands left are skipped and the result is 0.
      if (!execute(runtime, command.action, out)) return 0;
    } catch (const ScriptFailure& failure) {
      err << where(command) << ": " << failure.what() << '\n';
      return 1;
    }
  }
  return 0;
}

bool ScriptRunner::execute(Runtime& runtime, const ScriptCommand::Action& action, std::ostream& out) {
  // Throws instead of returning null, so the callers can dereference the result at once.
  auto object = [&](const std::string& selector) {
    Object* o = selectObject(runtime.scene(), selector);
    if (!o) throw ScriptFailure("no object matches \"" + selector + "\"");
    return o;
  };
  auto pointer = [&](Input::PointerAction pointerAction, const std::string& selector) {
    Object& pressed = *object(selector);
    const Vec2 at = rectMiddle(pressed);
    // Only a press is checked for reach. A release goes through even if the press has since
    // covered or disabled the object.
    if (pointerAction == Input::PointerAction::Down)
      if (std::string why = whyTapMisses(runtime, pressed, at); !why.empty())
        throw ScriptFailure("\"" + selector + "\" cannot be tapped: " + why);
    // One frame follows each queued action, so the down and the up of a tap fall in different
    // frames.
    runtime.input().queuePointer(pointerAction, at);
    return frames(runtime, 1);
  };
  auto run = Overloaded{
      [&](const Command::Wait& c) {
        // The 1e-9 absorbs rounding in the summed clock: with `until` at 2.5, a clock at
        // 2.4999999999 has arrived and costs no extra frame. A wait of 0 runs no frame.
        const double until = runtime.clock().time() + c.seconds;
        while (!ended_ && runtime.clock().time() + 1e-9 < until) frames(runtime, 1);
        return !ended_;
      },
      [&](const Command::Frames& c) { return frames(runtime, c.count); },
      [&](const Command::Tap& c) {
        // The selector is looked up again for the release, which lands on the object's middle as
        // it is after the first frame. If the object is gone by then, the script fails; if the
        // game has ended, there is no release.
        return pointer(Input::PointerAction::Down, c.selector) && pointer(Input::PointerAction::Up, c.selector);
      },
      [&](const Command::Press& c) { return pointer(c.action, c.selector); },
      [&](const Command::Drag& c) {
        // Down on the object, then the pointer moves DX, DY canvas units over ten frames, then up.
        const Vec2 from = rectMiddle(*object(c.selector));
        runtime.input().queuePointer(Input::PointerAction::Down, from);
        constexpr int kSteps = 10;
        // The frame runs before each move is queued, so the press gets a frame of its own. With DX
        // 100, step 1 queues a move to 10 units from the start and step 10 to 100. That last move
        // shares the next frame with the release.
        for (int step = 1; step <= kSteps && frames(runtime, 1); ++step)
          runtime.input().queuePointer(Input::PointerAction::Move, from + c.by * (static_cast<float>(step) / kSteps));
        runtime.input().queuePointer(Input::PointerAction::Up, from + c.by);
        return frames(runtime, 1) && frames(runtime, 1);
      },
      [&](const Command::Back&) {
        runtime.input().pressBack();
        return frames(runtime, 1);
      },
      [&](const Command::Until& c) {
        // Frames go on until the property holds; an object that is not there yet holds nothing.
        constexpr double kLongestWait = 300;
        // Measured on the game's clock, not in real time.
        const double giveUp = runtime.clock().time() + kLongestWait;
        std::optional<std::string> found;
        // The property is tested before any frame, so a condition that already holds costs none,
        // and again after the last one, even if that frame ended the game.
        while (true) {
          Object* o = c.selector == "-" ? nullptr : selectObject(runtime.scene(), c.selector);
          // Set afresh each round, so the failure message tells what was there last and not a
          // value from an object since gone.
          found = c.selector == "-" || o ? readProperty(runtime, o, c.property) : std::nullopt;
          if (found && propertyMatches(c.value, *found)) return true;
          if (ended_ || runtime.clock().time() > giveUp) break;
          frames(runtime, 1);
        }
        // Reached on time running out and also when the game ends first; unlike a wait cut short,
        // that fails the script.
        throw ScriptFailure(c.selector + " " + c.property + ": waited for \"" + c.value + "\", found \"" +
                            found.value_or("no such object or property") + "\"");
      },
      [&](const Command::Expect& c) {
        // Tests the state as it stands, without running a frame.
        Object* o = c.selector == "-" ? nullptr : object(c.selector);
        const std::optional<std::string> found = readProperty(runtime, o, c.property);
        if (!found) throw ScriptFailure("\"" + c.selector + "\" has no property \"" + c.property + "\"");
        if (!propertyMatches(c.value, *found))
          throw ScriptFailure(c.selector + " " + c.property + ": expected \"" + c.value + "\", found \"" + *found +
                              "\"");
        return true;
      },
      [&](const Command::Dump& c) {
        Object& o = c.selector ? *object(*c.selector) : runtime.scene();
        out << nlohmann::json{{"event", "dump"}, {"tree", dumpObject(o)}}.dump() << '\n';
        return true;
      },
      [&](const Command::Screenshot& c) {
        if (!runtime.presenter()->screenshot(c.file)) throw ScriptFailure("could not write " + c.file);
        return true;
      },
      [&](const Command::Setting& c) {
        nlohmann::json line = {{"event", "setting-value"}, {"key", c.key}};
        Settings& s = runtime.settings();
        // A missing key is reported as null. For a present one, the smallest int serves as the
        // fallback that shows whether it reads as a number; when that comes back, the value is
        // reported as a string.
        if (!s.hasKey(c.key))
          line["value"] = nullptr;
        else if (int sentinel = std::numeric_limits<int>::min(); s.getInt(c.key, sentinel) != sentinel)
          line["value"] = s.getInt(c.key, 0);
        else
          line["value"] = s.getString(c.key, "");
        out << line.dump() << '\n';
        return true;
      },
      [&](const Command::Quit&) { return false; },
  };
  // Each type in Action needs a lambda above that returns bool; a new command without one does not
  // compile.
  return std::visit(run, action);
}

}  // namespace engine
