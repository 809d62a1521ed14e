// Layouts: scenes and templates as JSON files under assets/layouts/, readable by a person.
//
//   { "name": "Canvas", "tag": "canvas", "active": true,
//     "position": [0, 0], "rotation": 0, "scale": [1, 1],
//     "rect": { "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5], "size": [1200, 1920] },
//     "components": [ { "type": "Button", "onClick": [ { "target": "Controller", "call": "MainScript.gotoGame",
//                                                        "args": [1] } ] } ],
//     "children": [ ... ],
//     "template": "Prefabs/Bubble" }      // optional: this object is an instance of that template
//
// Every member of a component other than "type" sets a field that the component's describe() lists; the
// fields it lists as required must be there.
// Object references are paths of child names or indexes from the layout's root ("Panel/Title", "2/0", ""
// for the root). Anything unknown stops the load with a LayoutError naming the file, object and member.
//
// A layout file is read once into an unchanging description of its objects, from which every tree is
// built; each field's value is read once too, at the first build (see members.h).
#pragma once

#include "engine/scene/layout_error.h"

#include "engine/scene/members.h"
#include "engine/scene/object.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class Component;
class Resources;

// Component types by the names layouts use. The engine's own types are always there; the game adds its
// behaviours at start.
class ComponentTypes {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  template <class T>
  void add(const std::string& name) {
    add(name, [] { return std::make_unique<T>(); });
  }
  void add(const std::string& name, Factory factory) { factories_[name] = std::move(factory); }
  bool has(const std::string& name) const { return factories_.count(name) > 0; }
  std::unique_ptr<Component> make(const std::string& name) const;

 private:
  std::map<std::string, Factory> factories_;
};

ComponentTypes& componentTypes();

class Layout {
 public:
  // Throws LayoutError for text that is not JSON, and for objects of the wrong form or with unknown
  // members.
  Layout(std::string file, std::string_view text);
  ~Layout();

  const std::string& file() const { return file_; }
  // Builds a new tree; nothing of it has run yet. Throws LayoutError for what only a build can tell: an
  // unknown component type or member, a value of the wrong kind, a reference to nothing.
  std::unique_ptr<Object> build(Resources& resources) const;

  struct Node;

 private:
  std::string file_;
  std::unique_ptr<const Node> root_;
};

// A field that holds a template (a layout by resource path, "Prefabs/Bubble").
struct TemplateRef {
  std::string path;
  const Layout* layout = nullptr;
  explicit operator bool() const { return layout != nullptr; }
};

// A button's click, bound by the layout to a behaviour's operation.
struct Binding {
  ObjectRef target;
  std::string type;                            // the behaviour's type name
  std::string operation;                       // an operation or sequence it lists
  std::shared_ptr<const nlohmann::json> args;  // the layout's list of arguments; none when it gives none
  void invoke() const;
};

// What a field reader may need while a layout is built.
class LoadContext {
 public:
  LoadContext(Resources& resources, std::string file) : resources_(resources), file_(std::move(file)) {}
  Resources& resources() { return resources_; }
  // Object references and bindings are checked once the whole tree exists.
  void deferObject(std::string path, ObjectRef& target);
  void deferBinding(Binding& binding, std::string path);
  [[noreturn]] void fail(const std::string& place, const std::string& what) const;
  void finish(Object& root);
  // The member being read, for messages.
  std::string where;

 private:
  struct PendingObject {
    std::string path;
    ObjectRef* target;
    std::string where;
  };
  struct PendingBinding {
    std::string path;
    Binding* binding;
    std::string where;
  };
  Resources& resources_;
  std::string file_;
  std::vector<PendingObject> objects_;
  std::vector<PendingBinding> bindings_;
};

}  // namespace engine
