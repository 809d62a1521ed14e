/*
 * Turns a JSON layout into a tree of objects with their components. The Layout constructor parses
 * the text, and Layout::build() walks it with a Builder, which starts from a template where one is
 * named and then applies the object's own members. References and bindings met on the way are only
 * noted in the LoadContext; finish() resolves them by path once the whole tree stands. Mistakes in
 * the layout surface as a LayoutError that names the file and, where known, the object and member.
 */
#include "engine/layout.h"

#include "engine/component.h"
#include "engine/fields.h"
#include "engine/resources.h"

#include <cctype>
#include <set>

namespace engine {

// Returns null for an unregistered name; the Builder turns that into an error that names the
// object.
std::unique_ptr<Component> ComponentTypes::make(const std::string& name) const {
  auto it = factories_.find(name);
  if (it == factories_.end()) return nullptr;
  auto component = it->second();
  component->setTypeName(name);
  return component;
}

void registerEngineComponents(ComponentTypes& types);

// The registry is filled at the first call and then shared, so it does not depend on the order in
// which static objects are initialised.
ComponentTypes& componentTypes() {
  static ComponentTypes types = [] {
    ComponentTypes t;
    registerEngineComponents(t);
    return t;
  }();
  return types;
}

Layout::Layout(std::string file, std::string_view text) : file_(std::move(file)) {
  try {
    root_ = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw LayoutError(file_ + ": not valid JSON: " + e.what());
  }
  if (!root_.is_object()) throw LayoutError(file_ + ": the root must be an object");
}

// Always throws, so code after a failed check can rely on what was checked.
void LoadContext::fail(const std::string& where, const std::string& what) const {
  throw LayoutError(file_ + ": " + where + ": " + what);
}

// Copies where along with the path, since where will name a later field by the time finish() runs.
// The target's address is kept, so the field must not move before then.
void LoadContext::deferObject(std::string path, ObjectRef& target) {
  objects_.push_back({std::move(path), &target, where});
}

void LoadContext::deferBinding(Binding& binding, std::string path) {
  bindings_.push_back({std::move(path), &binding, where});
}

// Walks down from root one step at a time. "panel/2" takes the first child named "panel", then
// that one's child at index 2, counting from 0. An empty path gives root itself, and a step that
// finds nothing ends the walk with null.
Object* objectAtPath(Object& root, const std::string& path) {
  Object* at = &root;
  std::size_t begin = 0;
  while (at && begin < path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    std::string step = path.substr(begin, end - begin);
    begin = end + 1;
    // Leading, trailing and doubled slashes make empty steps, which are passed over: "/a//b"
    // equals "a/b".
    if (step.empty()) continue;
    Object* next = nullptr;
    // A step made only of digits is always an index, so a child whose name is "7" cannot be
    // reached by that name.
    bool numeric = std::all_of(step.begin(), step.end(), [](unsigned char c) { return std::isdigit(c); });
    if (numeric) {
      next = at->child(std::stoul(step));
    } else {
      for (std::size_t i = 0; i < at->childCount() && !next; ++i)
        if (at->child(i)->name() == step) next = at->child(i);
    }
    at = next;
  }
  return at;
}

// Runs after the tree is complete, so a path may lead to an object that comes later in the layout
// than the reference to it. The first path that leads nowhere ends the load.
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
    // The operation and its arguments are checked at load time, so a mistake in a binding shows up
    // when the layout is built and not when the binding is first invoked.
    if (!component->members().hasOperation(b.operation))
      fail(pending.where, b.type + " has no operation \"" + b.operation + "\"");
    try {
      component->members().checkArguments(b.operation, b.args);
    } catch (const MemberError& e) {
      fail(pending.where, b.type + "." + b.operation + " " + e.what());
    }
  }
}

// Looks the target and its component up again at each call, and does nothing when either is gone.
void Binding::invoke() const {
  Object* o = target.get();
  if (!o) return;
  if (Component* component = o->componentOfType(type)) component->members().call(operation, args);
}

namespace {

const std::set<std::string> kObjectMembers = {"name",  "tag",  "active",     "position", "rotation",
                                              "scale", "rect", "components", "children", "template"};
const std::set<std::string> kRectMembers = {"anchorMin", "anchorMax", "pivot", "size"};

std::string describePath(const std::string& path) { return path.empty() ? "root object" : "object " + path; }

// Builds one layout's tree recursively. The path passed down uses the same notation as
// objectAtPath() and serves the error messages.
class Builder {
 public:
  Builder(Resources& resources, LoadContext& context) : resources_(resources), context_(context) {}

  std::unique_ptr<Object> build(const nlohmann::json& json, const std::string& path) {
    if (!json.is_object()) context_.fail(describePath(path), "an object must be a JSON object");
    for (auto& [key, value] : json.items())
      if (!kObjectMembers.count(key)) context_.fail(describePath(path), "unknown member \"" + key + "\"");

    // The template's tree comes first and the members below are applied on top, so a member absent
    // here keeps the template's value. Components and children listed here are added to the
    // template's own.
    std::unique_ptr<Object> object = json.contains("template") ? instance(json, path) : std::make_unique<Object>();
    guarded(path, "name", [&] { object->setName(argumentFrom<std::string>(json.at("name"))); }, json);
    guarded(path, "tag", [&] { object->setTag(argumentFrom<std::string>(json.at("tag"))); }, json);
    guarded(path, "active", [&] { object->setActive(argumentFrom<bool>(json.at("active"))); }, json);
    // The rect comes before the position, so that the anchors are in place when the anchored
    // position is set.
    guarded(path, "rect", [&] { readRect(json.at("rect"), *object, path); }, json);
    guarded(path, "position", [&] {
      Vec3 p = readVec3(json.at("position"));
      object->setAnchoredPosition(p.xy());
      // Only z is meant to change here: x and y are read back as setAnchoredPosition() left them.
      object->setLocalPosition({object->localPosition().x, object->localPosition().y, p.z});
    }, json);
    guarded(path, "rotation", [&] { object->setLocalRotation(readVec3(json.at("rotation"))); }, json);
    guarded(path, "scale", [&] {
      const auto& s = json.at("scale");
      // A single number scales x and y and leaves z at 1: 2 becomes {2, 2, 1}.
      object->setLocalScale(s.is_number() ? Vec3{s.get<float>(), s.get<float>(), 1} : readVec3(s));
    }, json);
    if (json.contains("components")) readComponents(json.at("components"), *object, path);
    if (json.contains("children")) {
      const auto& children = json.at("children");
      if (!children.is_array()) context_.fail(describePath(path), "\"children\" must be a list");
      for (const auto& child : children) {
        // An unnamed child goes by the index it is about to get. Under a template that brought two
        // children, the first one added here is "2".
        std::string name = child.is_object() ? child.value("name", std::to_string(object->childCount())) : "?";
        object->addChild(build(child, path.empty() ? name : path + "/" + name));
      }
    }
    return object;
  }

 private:
  // Runs f only if the member is present, and adds the object and member to a MemberError, which
  // knows neither.
  template <class F>
  void guarded(const std::string& path, const char* member, F&& f, const nlohmann::json& json) {
    if (!json.contains(member)) return;
    try {
      f();
    } catch (const MemberError& e) {
      context_.fail(describePath(path), std::string("member \"") + member + "\": " + e.what());
    }
  }

  std::unique_ptr<Object> instance(const nlohmann::json& json, const std::string& path) {
    std::string templatePath;
    guarded(path, "template", [&] { templatePath = argumentFrom<std::string>(json.at("template")); }, json);
    const Layout* layout = resources_.findLayout(templatePath);
    if (!layout) context_.fail(describePath(path), "member \"template\": no template \"" + templatePath + "\"");
    // The template is built as a complete layout, with a LoadContext of its own, so its references
    // are resolved inside its own tree before this object's members are applied.
    return layout->build(resources_);
  }

  void readRect(const nlohmann::json& json, Object& object, const std::string& path) {
    if (!json.is_object()) throw MemberError("expected an object");
    for (auto& [key, value] : json.items())
      if (!kRectMembers.count(key)) context_.fail(describePath(path), "rect: unknown member \"" + key + "\"");
    // Only the keys present are written, so a template's other rect values stay.
    Rect& r = object.rectOrAdd();
    if (json.contains("anchorMin")) r.anchorMin = readVec2(json.at("anchorMin"));
    if (json.contains("anchorMax")) r.anchorMax = readVec2(json.at("anchorMax"));
    if (json.contains("pivot")) r.pivot = readVec2(json.at("pivot"));
    // "size" is the size along fixed anchors and the extra beyond the parent along stretched ones.
    if (json.contains("size")) r.sizeDelta = readVec2(json.at("size"));
  }

  void readComponents(const nlohmann::json& list, Object& object, const std::string& path) {
    if (!list.is_array()) context_.fail(describePath(path), "\"components\" must be a list");
    for (const auto& json : list) {
      if (!json.is_object() || !json.contains("type") || !json.at("type").is_string())
        context_.fail(describePath(path), "a component needs a \"type\"");
      std::string type = json.at("type").get<std::string>();
      auto component = componentTypes().make(type);
      if (!component) context_.fail(describePath(path), "unknown component type \"" + type + "\"");
      Component& added = object.addComponent(std::move(component));
      const Members& members = added.members();
      for (auto& [key, value] : json.items()) {
        if (key == "type") continue;
        if (!members.hasField(key)) context_.fail(describePath(path), type + ": unknown member \"" + key + "\"");
        try {
          // Set before setField(), because a field that defers a reference or a binding copies it
          // for the error that finish() may report.
          context_.where = describePath(path) + ": " + type + "." + key;
          members.setField(key, value, context_);
        } catch (const MemberError& e) {
          context_.fail(describePath(path), type + "." + key + ": " + e.what());
        }
      }
      // Looks at the JSON and not at the field, so a required member must be written out even if
      // its value equals the default.
      for (const std::string& name : members.requiredFields())
        if (!json.contains(name)) context_.fail(describePath(path), type + ": missing member \"" + name + "\"");
    }
  }

  Resources& resources_;
  LoadContext& context_;
};

// A template that contains itself, directly or not, would never end.
int buildDepth = 0;
// Counts the builds now nested in one another. The sixteenth level still passes and the
// seventeenth throws; the throw comes before the increment, so the count stays balanced although
// the destructor does not run.
struct DepthGuard {
  DepthGuard(const std::string& file) {
    if (buildDepth >= 16)
      throw LayoutError(file + ": templates nest more than 16 deep (does a template contain itself?)");
    ++buildDepth;
  }
  ~DepthGuard() { --buildDepth; }
};

}  // namespace

std::unique_ptr<Object> Layout::build(Resources& resources) const {
  DepthGuard guard(file_);
  LoadContext context(resources, file_);
  Builder builder(resources, context);
  auto root = builder.build(root_, "");
  // Must follow the whole build, and paths start at this layout's root, not at that of a layout
  // that uses it as a template.
  context.finish(*root);
  return root;
}

}  // namespace engine
