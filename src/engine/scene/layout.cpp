/*
 * Turns a layout's JSON text into a live tree of objects in two stages. Constructing a Layout
 * parses the text and has the Reader check its form and copy it into Nodes, which then change only
 * in the cached read value of their fields. Each build() runs a Builder over those Nodes, and a
 * node with a template builds that template's own layout first. References and bindings are queued
 * in a LoadContext while the tree grows, and finish() resolves them against the completed root. A
 * MemberError raised on the way becomes a LayoutError that names file and place.
 */
#include "engine/scene/layout.h"

#include "engine/core/json_record.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/resources.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>

namespace engine {

// Returns null for a name that was never added, which the Builder reports. The name is stamped on
// the component because componentOfType() compares it when a binding looks for its target.
std::unique_ptr<Component> ComponentTypes::make(const std::string& name) const {
  auto it = factories_.find(name);
  if (it == factories_.end()) return nullptr;
  auto component = it->second();
  component->setTypeName(name);
  return component;
}

void registerEngineComponents(ComponentTypes& types);

// The table is filled on the first call, inside the initialiser of the static.
// registerEngineComponents() has to add to the table it is handed; calling componentTypes() from
// there would re-enter the unfinished initialisation.
ComponentTypes& componentTypes() {
  static ComponentTypes types = [] {
    ComponentTypes t;
    registerEngineComponents(t);
    return t;
  }();
  return types;
}

void LoadContext::fail(const std::string& place, const std::string& what) const {
  throw LayoutError(file_ + ": " + place + ": " + what);
}

// Keeps the address of the reference, so the field must stay where it is until finish() has
// written to it. The current place is copied because the next field overwrites it.
void LoadContext::deferObject(std::string path, ObjectRef& target) {
  objects_.push_back({std::move(path), &target, where});
}

void LoadContext::deferBinding(Binding& binding, std::string path) {
  bindings_.push_back({std::move(path), &binding, where});
}

// Needs the whole tree, since a path may lead to an object built after the one that refers to it.
// The first path that leads nowhere ends the load.
void LoadContext::finish(Object& root) {
  for (auto& pending : objects_) {
    Object* found = objectAtPath(root, pending.path);
    if (!found) fail(pending.where, "no object at \"" + pending.path + "\"");
    *pending.target = ObjectRef(found);
  }
  for (auto& pending : bindings_) {
    Binding& b = *pending.binding;
    Object* target = objectAtPath(root, pending.path);
    if (!target) fail(pending.where, "binding target: no object at \"" + pending.path + "\"");
    b.target = ObjectRef(target);
    Component* component = target->componentOfType(b.type);
    if (!component) fail(pending.where, "object \"" + pending.path + "\" has no " + b.type);
    if (!component->members().hasOperation(b.operation))
      fail(pending.where, b.type + " has no operation \"" + b.operation + "\"");
    try {
      // Without args the check runs against an empty list, the same value invoke() passes, so an
      // operation that takes one argument fails here with "expected a list of at least 1".
      component->members().checkArguments(b.operation, b.args ? LayoutValue(*b.args) : LayoutValue::emptyList());
    } catch (const MemberError& e) {
      fail(pending.where, b.type + "." + b.operation + " " + e.what());
    }
  }
}

// The target is looked up on each call and may be gone by then, in which case nothing happens. A
// target that no longer has a component of the type is passed over too.
void Binding::invoke() const {
  Object* o = target.get();
  if (!o) return;
  if (Component* component = o->componentOfType(type))
    component->members().call(operation, args ? LayoutValue(*args) : LayoutValue::emptyList());
}

// An object as its layout describes it: what is given of its placement, its components with the layout's
// values for their fields, its children.
struct Layout::Node {
  struct Field {
    std::string name;
    nlohmann::json value;
    std::string where;       // "object Panel/Go: Button.onClick", for messages
    // Mutable because build() works on const nodes yet fills this on first use. It stays empty for
    // types that name objects, as their values are read again for each tree.
    mutable ReadValue read;  // the value as read at the first build
  };
  struct Component {
    std::string type;
    std::vector<Field> fields;
  };
  struct Placement {
    std::optional<Vec2> anchorMin, anchorMax, pivot, size;
  };

  std::string path;  // from the layout's root
  // An empty optional here and below means the layout did not give the member, so the Builder
  // leaves the value of the template or of a fresh Object alone.
  std::optional<std::string> templatePath;
  std::optional<std::string> name, tag;
  std::optional<bool> active;
  std::optional<Placement> rect;
  std::optional<Vec3> position, rotation, scale;
  std::vector<Component> components;
  std::vector<Node> children;
};

namespace {

const std::set<std::string> kObjectMembers = {"name",  "tag",  "active",     "position", "rotation",
                                              "scale", "rect", "components", "children", "template"};
const std::set<std::string> kRectMembers = {"anchorMin", "anchorMax", "pivot", "size"};

std::string describePath(const std::string& path) { return path.empty() ? "root object" : "object " + path; }

// Reads a layout's JSON into nodes, checking the form of every object.
class Reader {
 public:
  explicit Reader(const std::string& file) : file_(file) {}

  Layout::Node read(const nlohmann::json& json, const std::string& path) {
    if (!json.is_object()) fail(path, "an object must be a JSON object");
    for (auto& [key, value] : json.items())
      if (!kObjectMembers.count(key)) fail(path, "unknown member \"" + key + "\"");
    Layout::Node node;
    node.path = path;
    member(json, path, "template", node.templatePath, [](auto& v) { return argumentFrom<std::string>(v); });
    member(json, path, "name", node.name, [](auto& v) { return argumentFrom<std::string>(v); });
    member(json, path, "tag", node.tag, [](auto& v) { return argumentFrom<std::string>(v); });
    member(json, path, "active", node.active, [](auto& v) { return argumentFrom<bool>(v); });
    member(json, path, "rect", node.rect, [&](auto& v) { return readRect(v, path); });
    member(json, path, "position", node.position, [](auto& v) { return readVec3(v); });
    member(json, path, "rotation", node.rotation, [](auto& v) { return readVec3(v); });
    // A single number scales x and y alike and leaves z at 1, so 0.5 becomes (0.5, 0.5, 1).
    member(json, path, "scale", node.scale, [](const nlohmann::json& v) {
      return v.is_number() ? Vec3{v.get<float>(), v.get<float>(), 1} : readVec3(v);
    });
    if (auto components = json.find("components"); components != json.end()) readComponents(*components, node);
    if (auto children = json.find("children"); children != json.end()) {
      if (!children->is_array()) fail(path, "\"children\" must be a list");
      for (const auto& child : *children) {
        auto childName = child.is_object() ? child.find("name") : child.end();
        // A child without a name goes by its index, which is the number of children read so far:
        // the third child of Panel becomes Panel/2 in messages.
        std::string name = childName == child.end() ? (child.is_object() ? std::to_string(node.children.size()) : "?")
                           : childName->is_string() ? childName->get<std::string>()
                                                    : "?";
        if (!path.empty()) name.insert(0, path + "/");
        node.children.push_back(read(child, name));
      }
    }
    return node;
  }

 private:
  [[noreturn]] void fail(const std::string& path, const std::string& what) const {
    throw LayoutError(file_ + ": " + describePath(path) + ": " + what);
  }

  // Leaves out empty when the member is absent. A MemberError knows only what was wrong with the
  // value, so object and member are added here; a LayoutError, such as readRect() raises for an
  // unknown key, passes through as it is.
  template <class T, class ReadValue>
  void member(const nlohmann::json& json, const std::string& path, const char* name, std::optional<T>& out,
              ReadValue readValue) {
    auto value = json.find(name);
    if (value == json.end()) return;
    try {
      out = readValue(*value);
    } catch (const MemberError& e) {
      fail(path, std::string("member \"") + name + "\": " + e.what());
    }
  }

  Layout::Node::Placement readRect(const nlohmann::json& json, const std::string& path) {
    if (!json.is_object()) throw MemberError("expected an object");
    for (auto& [key, value] : json.items())
      if (!kRectMembers.count(key)) fail(path, "rect: unknown member \"" + key + "\"");
    Layout::Node::Placement rect;
    auto vec2 = [&](const char* name, std::optional<Vec2>& out) {
      if (auto value = json.find(name); value != json.end()) out = readVec2(*value);
    };
    vec2("anchorMin", rect.anchorMin);
    vec2("anchorMax", rect.anchorMax);
    vec2("pivot", rect.pivot);
    vec2("size", rect.size);
    return rect;
  }

  void readComponents(const nlohmann::json& list, Layout::Node& node) {
    if (!list.is_array()) fail(node.path, "\"components\" must be a list");
    for (const auto& json : list) {
      if (!json.is_object() || !json.contains("type") || !json.at("type").is_string())
        fail(node.path, "a component needs a \"type\"");
      Layout::Node::Component& component = node.components.emplace_back();
      component.type = json.at("type").get<std::string>();
      for (auto& [key, value] : json.items())
        if (key != "type")
          component.fields.push_back(
              {key, value, describePath(node.path) + ": " + component.type + "." + key, nullptr});
    }
  }

  const std::string& file_;
};

// Builds objects from nodes.
class Builder {
 public:
  Builder(Resources& resources, LoadContext& context) : resources_(resources), context_(context) {}

  // The template's tree comes first, and the members given on the node are laid over it.
  // Components and children are added to those the template brought, so after a template with two
  // children the node's own first child has index 2.
  std::unique_ptr<Object> build(const Layout::Node& node) {
    std::unique_ptr<Object> object = node.templatePath ? instance(node) : std::make_unique<Object>();
    if (node.name) object->setName(*node.name);
    if (node.tag) object->setTag(*node.tag);
    if (node.active) object->setActive(*node.active);
    if (node.rect) {
      Rect& r = object->rectOrAdd();
      if (node.rect->anchorMin) r.anchorMin = *node.rect->anchorMin;
      if (node.rect->anchorMax) r.anchorMax = *node.rect->anchorMax;
      if (node.rect->pivot) r.pivot = *node.rect->pivot;
      // "size" is the size along fixed anchors and the extra beyond the parent along stretched ones.
      if (node.rect->size) r.sizeDelta = *node.rect->size;
    }
    if (node.position) {
      object->setAnchoredPosition(node.position->xy());
      // Only z changes here: localPosition() adds the anchor reference to x and y, and
      // setLocalPosition() takes the same amount off again.
      object->setLocalPosition({object->localPosition().x, object->localPosition().y, node.position->z});
    }
    if (node.rotation) object->setLocalRotation(*node.rotation);
    if (node.scale) object->setLocalScale(*node.scale);
    // Components get their fields before the node's own children exist, which is why references to
    // objects are deferred and not looked up on the spot.
    for (const auto& component : node.components) addComponent(component, *object, node.path);
    for (const auto& child : node.children) object->addChild(build(child));
    return object;
  }

 private:
  // The template is built through its own Layout::build() with its own LoadContext, so its paths
  // start at the template's root and are resolved before this returns.
  std::unique_ptr<Object> instance(const Layout::Node& node) {
    const Layout* layout = resources_.findLayout(*node.templatePath);
    if (!layout)
      context_.fail(describePath(node.path), "member \"template\": no template \"" + *node.templatePath + "\"");
    return layout->build(resources_);
  }

  void addComponent(const Layout::Node::Component& description, Object& object, const std::string& path) {
    auto component = componentTypes().make(description.type);
    if (!component) context_.fail(describePath(path), "unknown component type \"" + description.type + "\"");
    Component& added = object.addComponent(std::move(component));
    const Members& members = added.members();
    for (const auto& field : description.fields) {
      if (!members.hasField(field.name))
        context_.fail(describePath(path), description.type + ": unknown member \"" + field.name + "\"");
      try {
        // Set before setField(), because deferObject() and deferBinding() copy it for the messages
        // of finish().
        context_.where = field.where;
        members.setField(field.name, field.value, context_, field.read);
      } catch (const MemberError& e) {
        context_.fail(describePath(path), description.type + "." + field.name + ": " + e.what());
      }
    }
    // The test is on the names written for this component, so a default set by its constructor
    // does not satisfy a required field.
    for (const std::string& name : members.requiredFields()) {
      bool given = std::any_of(description.fields.begin(), description.fields.end(),
                               [&](const auto& field) { return field.name == name; });
      if (!given) context_.fail(describePath(path), description.type + ": missing member \"" + name + "\"");
    }
  }

  Resources& resources_;
  LoadContext& context_;
};

// A template that contains itself, directly or not, would never end.
int buildDepth = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): builds nest through resources
struct DepthGuard {
  DepthGuard(const std::string& file) {
    // Sixteen builds may be open at once and the next one throws. The check comes before the
    // increment because a constructor that throws gets no destructor call, so the count would
    // otherwise stay one too high.
    if (buildDepth >= 16)
      throw LayoutError(file + ": templates nest more than 16 deep (does a template contain itself?)");
    ++buildDepth;
  }
  ~DepthGuard() { --buildDepth; }
};

}  // namespace

Layout::Layout(std::string file, std::string_view text) : file_(std::move(file)) {
  nlohmann::json root;
  try {
    // Refuses nesting far beyond any layout's, which the reader's recursion would pay for in stack.
    root = parseJsonDocument(text);
  } catch (const JsonRecordError& e) {  // a number beyond a double is out of range, not a parse error
    throw LayoutError(file_ + ": not valid JSON: " + e.what());
  }
  if (!root.is_object()) throw LayoutError(file_ + ": the root must be an object");
  try {
    // The nodes hold copies of the JSON values they need, so the parsed document can go when the
    // constructor ends.
    root_ = std::make_unique<const Node>(Reader(file_).read(root, ""));
  } catch (const nlohmann::json::exception& e) {  // a value of a form the reader did not foresee
    throw LayoutError(file_ + ": " + e.what());
  }
}

// Defined here, where Node is a complete type, because destroying the unique_ptr to it needs that.
Layout::~Layout() = default;

// finish() must run after the Builder and before the tree is handed over, as the deferred
// references are unset until then. If anything throws, the partial tree is freed with its owner
// and the guard lowers the depth again.
std::unique_ptr<Object> Layout::build(Resources& resources) const {
  DepthGuard guard(file_);
  LoadContext context(resources, file_);
  Builder builder(resources, context);
  auto root = builder.build(*root_);
  context.finish(*root);
  return root;
}

}  // namespace engine
