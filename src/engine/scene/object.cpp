/*
 * Keeps a tree of objects in which each parent owns its children and components, and works out
 * their placement. Objects register under a unique id, so an ObjectRef holds just the id and finds
 * nothing once the object is gone. Position is stored relative to an anchor point on the parent's
 * rect, while sizes and canvas transforms are computed on demand by walking up the parents.
 * Objects marked by destroy() stay in the tree until flushDestroys() frees them.
 */
#include "engine/scene/object.h"

#include "engine/scene/component.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <unordered_map>

namespace engine {
namespace {

std::unordered_map<std::uint64_t, Object*>& registry() {
  static std::unordered_map<std::uint64_t, Object*> objects;
  return objects;
}
// Starts at 1 because ObjectRef uses 0 for no object.
std::uint64_t nextId = 1;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): ids unique over the run

}  // namespace

ObjectRef::ObjectRef(const Object* object) : id_(object ? object->id() : 0) {}

Object* ObjectRef::get() const {
  if (id_ == 0) return nullptr;
  auto it = registry().find(id_);
  return it == registry().end() ? nullptr : it->second;
}

Object::Object(std::string name) : id_(nextId++), name_(std::move(name)) { registry()[id_] = this; }

Object::~Object() {
  // Components first (a behaviour's sequences may still look at the object), then children.
  components_.clear();
  // Cleared by hand so that the children go while this object is still registered; references to
  // it resolve until the line below.
  children_.clear();
  registry().erase(id_);
}

bool Object::activeInTree() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

Object* Object::child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }

// Returns null as soon as a step finds no child. An empty path gives the root, and empty steps are
// skipped, so Panel//Title equals Panel/Title. A step of digits is taken as an index and not as a
// name: 2/0 is the third child's first child.
Object* objectAtPath(Object& root, const std::string& path) {
  Object* at = &root;
  std::size_t begin = 0;
  while (at && begin < path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    std::string step = path.substr(begin, end - begin);
    begin = end + 1;
    if (step.empty()) continue;
    Object* next = nullptr;
    bool numeric = std::all_of(step.begin(), step.end(), [](unsigned char c) { return std::isdigit(c); });
    if (numeric) {
      // An index too large for a number names no child, as any index past the last does.
      std::size_t index = 0;
      const bool fits = std::from_chars(step.data(), step.data() + step.size(), index).ec == std::errc();
      next = fits ? at->child(index) : nullptr;
    } else {
      for (std::size_t i = 0; i < at->childCount() && !next; ++i)
        if (at->child(i)->name() == step) next = at->child(i);
    }
    at = next;
  }
  return at;
}

int Object::siblingIndex() const {
  if (!parent_) return 0;
  auto& siblings = parent_->children_;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return 0;
}

// The index counts places after the object has been taken out. With A, B, C, moving A to 2 first
// leaves B, C and then gives B, C, A; larger values are clamped to that same end.
void Object::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto self = siblings.begin() + siblingIndex();
  std::unique_ptr<Object> owned = std::move(*self);
  siblings.erase(self);
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, std::move(owned));
}

Object& Object::addChild(std::unique_ptr<Object> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

std::unique_ptr<Object> Object::detach() {
  if (!parent_) return nullptr;
  auto& siblings = parent_->children_;
  auto self = siblings.begin() + siblingIndex();
  std::unique_ptr<Object> owned = std::move(*self);
  siblings.erase(self);
  parent_ = nullptr;
  return owned;
}

// The checks come before detach(), so a refused move leaves the tree unchanged. The object goes to
// the end of the new parent's children with position_ untouched, so it keeps its offset from the
// anchor and may shift on the canvas.
void Object::setParent(Object& newParent) {
  if (parent_ == &newParent) return;
  // A root belongs to whoever made it, not to a tree, so no tree can take it over.
  if (!parent_) throw std::logic_error("\"" + name_ + "\" is a root; a root is added with addChild");
  for (const Object* o = &newParent; o; o = o->parent_)
    if (o == this) throw std::logic_error("\"" + name_ + "\" cannot move under itself or one of its children");
  newParent.addChild(detach());
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

Rect& Object::rectOrAdd() {
  if (!rect_) rect_ = Rect{};
  return *rect_;
}

// The anchors span a share of the parent's size and sizeDelta is added to it. In a parent 1200
// wide, anchors 0 and 1 with a delta of -100 give 1100, while equal anchors give the delta alone.
Vec2 Object::size() const {
  if (!rect_) return {};
  Vec2 parentSize = parent_ ? parent_->size() : Vec2{};
  return {(rect_->anchorMax.x - rect_->anchorMin.x) * parentSize.x + rect_->sizeDelta.x,
          (rect_->anchorMax.y - rect_->anchorMin.y) * parentSize.y + rect_->sizeDelta.y};
}

// The inverse of size(): a width of 1100 wanted in a parent 1200 wide, with anchors 0 and 1,
// stores -100.
void Object::setSize(Vec2 size) {
  Rect& r = rectOrAdd();
  Vec2 parentSize = parent_ ? parent_->size() : Vec2{};
  r.sizeDelta = {size.x - (r.anchorMax.x - r.anchorMin.x) * parentSize.x,
                 size.y - (r.anchorMax.y - r.anchorMin.y) * parentSize.y};
}

Vec2 Object::rectMin() const {
  if (!rect_) return {};
  Vec2 s = size();
  return {-rect_->pivot.x * s.x, -rect_->pivot.y * s.y};
}

// Finds the point on the parent's rect that position_ counts from, by blending the anchors with
// the pivot. A parent 1200 wide with pivot 0.5 starts at -600, so anchors both at 1 give 600, its
// right edge. It is zero unless both objects have a rect.
Vec2 Object::anchorReference() const {
  if (!rect_ || !parent_ || !parent_->rect_) return {};
  Vec2 parentMin = parent_->rectMin();
  Vec2 parentSize = parent_->size();
  const Rect& r = *rect_;
  return {parentMin.x + (r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x) * parentSize.x,
          parentMin.y + (r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y) * parentSize.y};
}

Vec3 Object::localPosition() const {
  Vec2 reference = anchorReference();
  return {position_.x + reference.x, position_.y + reference.y, position_.z};
}

void Object::setLocalPosition(Vec3 position) {
  Vec2 reference = anchorReference();
  position_ = {position.x - reference.x, position.y - reference.y, position.z};
}

Transform2D Object::localToCanvas() const {
  Vec3 p = localPosition();
  Transform2D local = Transform2D::translate(p.xy()) * Transform2D::rotateScale(rotation_.z, scale_.xy());
  return parent_ ? parent_->localToCanvas() * local : local;
}

void Object::setCanvasPosition(Vec2 position) {
  Vec2 local = parent_ ? parent_->localToCanvas().inverse().apply(position) : position;
  setLocalPosition({local.x, local.y, localPosition().z});
}

// Testing in the object's own space takes rotation and scale into account; points on the edges
// count as inside.
bool Object::containsCanvasPoint(Vec2 point) const {
  if (!rect_) return false;
  Vec2 local = localToCanvas().inverse().apply(point);
  Vec2 lo = rectMin(), hi = rectMax();
  return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y;
}

bool Object::clipsChildren() const {
  return hasRect() &&
         std::any_of(components_.begin(), components_.end(), [](const auto& c) { return c->clipsChildren(); });
}

Component* Object::componentOfType(const std::string& typeName) const {
  for (auto& c : components_)
    if (c->typeName() == typeName) return c.get();
  return nullptr;
}

Component& Object::addComponent(std::unique_ptr<Component> component) {
  component->object_ = this;
  components_.push_back(std::move(component));
  return *components_.back();
}

void Object::destroy() { destroyPending_ = true; }

namespace {

template <class Match>
Object* findFirst(Object& object, Match&& match) {
  // An inactive object hides its whole branch. Callers check activeInTree() first, since this
  // looks only from the start downwards.
  if (!object.activeSelf()) return nullptr;
  if (match(object)) return &object;
  for (std::size_t i = 0; i < object.childCount(); ++i)
    if (Object* found = findFirst(*object.child(i), match)) return found;
  return nullptr;
}

}  // namespace

Object* Object::findByTag(const std::string& tag) {
  if (!activeInTree()) return nullptr;
  return findFirst(*this, [&](Object& o) { return o.tag() == tag; });
}

Object* Object::findByName(const std::string& name) {
  if (!activeInTree()) return nullptr;
  return findFirst(*this, [&](Object& o) { return o.name() == name; });
}

Object* Object::findByNamePart(const std::string& part) {
  if (!activeInTree()) return nullptr;
  return findFirst(*this, [&](Object& o) { return o.name().find(part) != std::string::npos; });
}

namespace {

// Frees marked objects below `object`; returns whether anything was freed.
bool freeMarked(Object& object) {
  bool freed = false;
  for (std::size_t i = 0; i < object.childCount();) {
    Object* child = object.child(i);
    if (child->destroyPending()) {
      // The index stays put, as the next sibling moves into this place.
      child->detach();  // the returned owner frees it here
      freed = true;
    } else {
      freed = freeMarked(*child) || freed;
      ++i;
    }
  }
  return freed;
}

}  // namespace

// Repeats until a pass frees nothing, because a component torn down in one pass may mark objects
// that the pass has already gone by. The root itself is not freed, only what is below it.
void flushDestroys(Object& root) {
  while (freeMarked(root)) {
  }
}

}  // namespace engine
