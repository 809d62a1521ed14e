// Scripted runs: a text file of commands, one a line, that drives a headless (or windowed) run the way a
// child would and checks what the screen shows. Blank lines and lines starting with # are skipped.
//
//   wait SECONDS | frames N | tap SEL | down SEL | up SEL | drag SEL DX DY | back | expect SEL PROPERTY VALUE
//   dump [SEL] | screenshot FILE | setting KEY | quit
//
// A selector is "#tag", "@name" or a path of names from the scene root, each followed by optional
// "/INDEX" or "/NAME" child steps ("#canvas/2/0"), read as a layout's object paths are (objectAtPath);
// "-" stands for no object (for "expect - scene 2"). Selectors see inactive objects too, so that a script
// can check that something is hidden.
//
// `tap` and `down` press the middle of the object's rectangle, and fail the script when a child's finger
// there would not reach it: the object is not active, lies outside the canvas, is covered by another, or
// takes no tap (nothing there wants it, or its button is not interactable).
//
// Each line is read once, into a command record; running a command reads nothing of its text again.
#pragma once

#include "engine/script/script_error.h"

#include "engine/core/math.h"
#include "engine/scene/input.h"

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Object;
class Runtime;

struct ScriptCommand {
  struct Wait {
    double seconds = 0;
  };
  struct Frames {
    long long count = 0;
  };
  struct Tap {
    std::string selector;
  };
  // down and up: one half of a tap
  struct Press {
    Input::PointerAction action = Input::PointerAction::Down;
    std::string selector;
  };
  struct Drag {
    std::string selector;
    Vec2 by;
  };
  struct Back {};
  struct PropertyCheck {
    std::string selector;
    std::string property;
    std::string value;  // the rest of the line
  };
  struct Expect : PropertyCheck {};
  struct Until : PropertyCheck {};
  struct Dump {
    std::optional<std::string> selector;  // the scene when absent
  };
  struct Screenshot {
    std::string file;
  };
  struct Setting {
    std::string key;
  };
  struct Quit {};
  using Action = std::variant<Wait, Frames, Tap, Press, Drag, Back, Expect, Until, Dump, Screenshot, Setting, Quit>;

  int line = 0;
  std::string verb;  // as written, for messages
  Action action;
};

// Throws ScriptError naming the file and line of the first malformed command.
std::vector<ScriptCommand> parseScript(std::string_view text, const std::string& file);

// Finds an object by selector in the scene; null when nothing matches.
Object* selectObject(Object& scene, const std::string& selector);
// A property of an object as text ("active", "name", "tag", "position", "middle", "child-count", "text",
// "fill", "interactable", ... ), or of the run ("scene"); nullopt when the object has no such property.
std::optional<std::string> readProperty(Runtime& runtime, Object* object, const std::string& property);
// The object's subtree as JSON, as the dump command prints it.
std::string dumpJson(Object& object);
// Numbers (also "x,y" lists) match within 0.01; anything else must match exactly.
bool propertyMatches(const std::string& expected, const std::string& found);

class ScriptRunner {
 public:
  ScriptRunner(std::vector<ScriptCommand> commands, std::string file)
      : commands_(std::move(commands)), file_(std::move(file)) {}
  // Runs the commands; script output (dump, setting) goes to `out`, failures to `err`.
  // Returns 0 when every command passed and 1 at the first failed one.
  int run(Runtime& runtime, std::ostream& out, std::ostream& err);

 private:
  // Runs frames; false once the game has ended.
  bool frames(Runtime& runtime, long long count);
  bool execute(Runtime& runtime, const ScriptCommand::Action& action, std::ostream& out);
  std::string where(const ScriptCommand& command) const;

  std::vector<ScriptCommand> commands_;
  std::string file_;
  bool ended_ = false;
};

}  // namespace engine
