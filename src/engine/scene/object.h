// Screen objects: the tree every scene and template is made of. An object has a name, a tag, its own
// active flag, ordered children (sibling order is draw order: later siblings are drawn on top and get the
// pointer first), a local position, rotation and scale, an optional rectangle and its components.
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Component;
class Object;

// A handle that survives its object: timers, bindings and fields that point at objects hold these, never a
// raw pointer kept across frames. get() is null once the object is gone.
class ObjectRef {
 public:
  ObjectRef() = default;
  explicit ObjectRef(const Object* object);
  Object* get() const;
  explicit operator bool() const { return get() != nullptr; }
  Object* operator->() const { return get(); }
  bool operator==(const ObjectRef&) const = default;

 private:
  std::uint64_t id_ = 0;
};

// The rectangle of an interface object, as anchors in the parent's rectangle, a pivot and a size.
struct Rect {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};  // the size, less what stretched anchors already give
};

class Object {
 public:
  explicit Object(std::string name = "Object");
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::uint64_t id() const { return id_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }

  // Active in the tree only when it and every ancestor is active.
  bool activeSelf() const { return active_; }
  bool activeInTree() const;
  void setActive(bool active) { active_ = active; }

  // Tree. Children are owned by their parent; a root is owned by whoever made it (a scene, a test).
  Object* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  Object* child(std::size_t index) const;  // null when out of range
  int siblingIndex() const;
  void setSiblingIndex(int index);
  Object& addChild(std::unique_ptr<Object> child);
  // Moves this object under another parent (at the end), keeping its local placement. Throws
  // std::logic_error for a root, and for a parent that is this object or lies under it.
  void setParent(Object& newParent);
  // Takes this object out of its parent and hands it back to the caller.
  std::unique_ptr<Object> detach();
  Object* root();

  // Placement. For an object with a rectangle the local position is its pivot's place relative to the
  // anchors (Unity's anchored position) offset by the anchors' reference point in the parent.
  Vec3 localPosition() const;
  void setLocalPosition(Vec3 position);
  Vec2 anchoredPosition() const { return {position_.x, position_.y}; }
  void setAnchoredPosition(Vec2 position) {
    position_.x = position.x;
    position_.y = position.y;
  }
  Vec3 localRotation() const { return rotation_; }
  void setLocalRotation(Vec3 degrees) { rotation_ = degrees; }
  Vec3 localScale() const { return scale_; }
  void setLocalScale(Vec3 scale) { scale_ = scale; }

  bool hasRect() const { return rect_.has_value(); }
  const std::optional<Rect>& rect() const { return rect_; }
  void setRect(Rect rect) { rect_ = rect; }
  Rect& rectOrAdd();
  Vec2 size() const;  // the rectangle's size in its own units; zero without a rectangle
  void setSize(Vec2 size);
  // The rectangle in local units, relative to the pivot: min corner and max corner.
  Vec2 rectMin() const;
  Vec2 rectMax() const { return rectMin() + size(); }

  // Local units to canvas units (origin at the canvas centre, y upwards).
  Transform2D localToCanvas() const;
  Vec2 canvasPosition() const { return localToCanvas().apply({0, 0}); }
  void setCanvasPosition(Vec2 position);
  bool containsCanvasPoint(Vec2 point) const;
  // Whether a component cuts its children to this object's rectangle (a scroll view).
  bool clipsChildren() const;

  // Components.
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getInChildren() const;
  Component* componentOfType(const std::string& typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component& addComponent(std::unique_ptr<Component> component);
  template <class T, class... Args>
  T& add(Args&&... args) {
    return static_cast<T&>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }

  // Deferred destroy: the object stays in the tree until the end of the frame.
  void destroy();
  bool destroyPending() const { return destroyPending_; }

  // Finds (active objects only, first in tree order, this object included).
  Object* findByTag(const std::string& tag);
  Object* findByName(const std::string& name);
  Object* findByNamePart(const std::string& part);
  template <class Visit>
  void forEachInTree(Visit&& visit);

 private:
  Vec2 anchorReference() const;

  std::uint64_t id_;
  std::string name_;
  std::string tag_;
  bool active_ = true;
  bool destroyPending_ = false;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  Vec3 position_{};
  Vec3 rotation_{};
  Vec3 scale_{1, 1, 1};
  std::optional<Rect> rect_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class Visit>
void Object::forEachInTree(Visit&& visit) {
  visit(*this);
  // Index loop: a visit may add children, which then are visited too.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->forEachInTree(visit);
}

template <class T>
T* Object::getInChildren() const {
  if (auto* t = get<T>()) return t;
  for (auto& c : children_)
    if (auto* t = c->getInChildren<T>()) return t;
  return nullptr;
}

// An object by a path of child steps below `root`, as layouts, animation tracks and scripts name objects
// ("Panel/Counts/2/Plate"): a step of digits only is a child's index (one past the last, or too large for
// a number, names nothing), any other step the first child of that name; empty steps are passed over, so
// "" is `root` itself. Null when a step finds nothing.
Object* objectAtPath(Object& root, const std::string& path);

// Shows or hides the object, if it is still there.
inline void setActive(const ObjectRef& object, bool active) {
  if (Object* o = object.get()) o->setActive(active);
}

// Objects marked for destroy are freed here, at the frame's end; repeated until none is left, since a
// freed object's components may destroy others.
void flushDestroys(Object& root);

}  // namespace engine
