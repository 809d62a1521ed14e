#include "engine/physics/physics.h"

#include "engine/scene/fields.h"
#include "engine/scene/layout.h"

#include <nlohmann/json.hpp>
#include "engine/scene/object.h"
#include "engine/scene/resources.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

constexpr float kGravity = -9.81f;  // metres per second squared; canvas y is up
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

b2Vec2 toWorld(Vec2 canvas) { return {canvas.x / kCanvasUnitsPerMetre, canvas.y / kCanvasUnitsPerMetre}; }
Vec2 toCanvas(b2Vec2 world) { return {world.x * kCanvasUnitsPerMetre, world.y * kCanvasUnitsPerMetre}; }

float number(const nlohmann::json& object, const char* member, float fallback) {
  if (!object.contains(member)) return fallback;
  const auto& v = object.at(member);
  if (!v.is_number()) throw MemberError(std::string("\"") + member + "\" must be a number");
  return v.get<float>();
}

PhysicsMaterial materialFrom(const nlohmann::json& v) {
  if (!v.is_object()) throw MemberError("expected {\"friction\": f, \"bounciness\": b}");
  for (auto& [key, value] : v.items())
    if (key != "friction" && key != "bounciness") throw MemberError("unknown member \"" + key + "\"");
  PhysicsMaterial m;
  m.friction = number(v, "friction", m.friction);
  m.bounciness = number(v, "bounciness", m.bounciness);
  return m;
}

// Everything that, when it changes, needs the body's fixtures and mass made anew.
struct ShapePlan {
  bool trigger;
  Vec2 halfSize;  // metres
  Vec2 centre;    // metres, in the body's frame
  float angle;    // radians, in the body's frame
  PhysicsMaterial material;
  bool operator==(const ShapePlan&) const = default;
};

struct BodyPlan {
  b2BodyType type;
  bool fixedRotation;
  float mass;
  std::vector<ShapePlan> shapes;
  bool operator==(const BodyPlan&) const = default;
};

const Object* rigidAncestor(const Object& object) {
  for (const Object* p = object.parent(); p; p = p->parent())
    if (p->get<RigidBody>()) return p;
  return nullptr;
}

// A collider belongs to the rigid body on its object or, failing that, on the nearest object above it, as
// one part of that body (the picture inside a bubble moves with the bubble). A collider with no rigid body
// anywhere above it is a static body of its own.
bool ownsBody(const Object& object) {
  return object.get<RigidBody>() || (object.get<BoxCollider>() && !rigidAncestor(object));
}

Vec2 scaleOf(const Object& object) {
  Vec2 s = object.localScale().xy();
  for (const Object* p = object.parent(); p; p = p->parent()) s = {s.x * p->localScale().x, s.y * p->localScale().y};
  return s;
}

Transform2D localTransformOf(const Object& object) {
  return Transform2D::translate(object.localPosition().xy()) *
         Transform2D::rotateScale(object.localRotation().z, object.localScale().xy());
}

// Adds the colliders of `object` and, for a rigid body, of the objects below it that have no rigid body of
// their own. `frame` maps the object's local units into the body's frame, in canvas units. It is made from local
// placements only, so a body that moves does not look like a body whose shape changed.
void addShapes(const Object& object, const Transform2D& frame, const PhysicsMaterial& material, bool withChildren,
               std::vector<ShapePlan>& shapes) {
  if (!object.activeSelf()) return;
  float angle = frame.rotationDegrees() * kDegreesToRadians;
  Vec2 scale = frame.scale();
  for (const auto& c : object.components()) {
    auto* box = dynamic_cast<const BoxCollider*>(c.get());
    if (!box || !box->enabled) continue;
    Vec2 size = box->effectiveSize();
    Vec2 centre = frame.apply(box->effectiveOffset());
    shapes.push_back({box->isTrigger,
                      {std::max(size.x * scale.x, 1.0f) / (2 * kCanvasUnitsPerMetre),
                       std::max(size.y * scale.y, 1.0f) / (2 * kCanvasUnitsPerMetre)},
                      {centre.x / kCanvasUnitsPerMetre, centre.y / kCanvasUnitsPerMetre},
                      angle,
                      material});
  }
  if (!withChildren) return;
  for (std::size_t i = 0; i < object.childCount(); ++i) {
    const Object& child = *object.child(i);
    if (!child.get<RigidBody>()) addShapes(child, frame * localTransformOf(child), material, true, shapes);
  }
}

BodyPlan planOf(const Object& object, const RigidBody* rigid) {
  BodyPlan plan{b2_staticBody, false, 1, {}};
  if (rigid) {
    // A frozen body is kinematic: at rest it stays put and still stops what hits it.
    if (rigid->freezeAll || rigid->bodyType == BodyType::Kinematic)
      plan.type = b2_kinematicBody;
    else if (rigid->bodyType == BodyType::Dynamic)
      plan.type = b2_dynamicBody;
    plan.fixedRotation = rigid->freezeRotation || rigid->freezeAll;
    plan.mass = rigid->mass;
  }
  Vec2 scale = scaleOf(object);
  addShapes(object, Transform2D::rotateScale(0, scale), rigid ? rigid->material : PhysicsMaterial{}, rigid != nullptr,
            plan.shapes);
  return plan;
}

// Where an object stands on the canvas, as a body's transform.
b2Transform placementOf(const Object& object) {
  Transform2D t = object.localToCanvas();
  b2Transform placement;
  placement.Set(toWorld(t.apply({0, 0})), t.rotationDegrees() * kDegreesToRadians);
  return placement;
}

void callContactHooks(Object& self, Object& other) {
  std::vector<Behaviour*> behaviours;
  for (const auto& c : self.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
  for (Behaviour* b : behaviours)
    if (b->live()) b->onContact(other);
}

class ContactCollector : public b2ContactListener {
 public:
  void BeginContact(b2Contact* contact) override {
    began.emplace_back(contact->GetFixtureA()->GetBody()->GetUserData().pointer,
                       contact->GetFixtureB()->GetBody()->GetUserData().pointer);
  }
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> began;
};

}  // namespace

void FieldCodec<BodyType>::read(const LayoutValue& v, BodyType& out, LoadContext&) {
  out = choiceFrom<BodyType>(
      v, {{"dynamic", BodyType::Dynamic}, {"kinematic", BodyType::Kinematic}, {"static", BodyType::Static}});
}

void FieldCodec<PhysicsMaterial>::read(const LayoutValue& layoutValue, PhysicsMaterial& out, LoadContext& context) {
  const nlohmann::json& v = layoutValue.json();
  if (!v.is_string()) {
    out = materialFrom(v);
    return;
  }
  std::string path = v.get<std::string>();
  auto text = context.resources().text(path);
  if (!text) throw MemberError("no physics material \"" + path + "\"");
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded()) throw MemberError("physics material \"" + path + "\" is not valid JSON");
  try {
    out = materialFrom(json);
  } catch (const MemberError& e) {
    throw MemberError("physics material \"" + path + "\": " + e.what());
  }
}

void RigidBody::describe(Members& m) {
  m.field("bodyType", bodyType);
  m.field("gravityScale", gravityScale);
  m.field("freezeRotation", freezeRotation);
  m.field("freezeAll", freezeAll);
  m.field("mass", mass);
  m.field("drag", drag);
  m.field("material", material);
  m.field("velocity", velocity);
}

void ConstantForce::describe(Members& m) { m.field("force", force); }

bool BoxCollider::fitsRect() const { return size == Vec2{} && object().hasRect(); }

void BoxCollider::fitToRect() {
  Vec2 rectSize = object().size();
  offset = (object().rectMin() + object().rectMax()) * 0.5f;
  size = {std::max(rectSize.x, 1.0f), std::max(rectSize.y, 1.0f)};
}

Vec2 BoxCollider::effectiveSize() const {
  Vec2 s = fitsRect() ? object().size() : size;
  return {std::max(s.x, 1.0f), std::max(s.y, 1.0f)};
}

Vec2 BoxCollider::effectiveOffset() const {
  return fitsRect() ? (object().rectMin() + object().rectMax()) * 0.5f : offset;
}

void BoxCollider::describe(Members& m) {
  m.field("enabled", enabled);
  m.field("isTrigger", isTrigger);
  m.field("size", size);
  m.field("offset", offset);
}

struct PhysicsSystem::World {
  struct Entry {
    ObjectRef object;
    b2Body* body = nullptr;
    std::optional<BodyPlan> plan;  // none until the first sync builds the fixtures
    // What the last step left, to tell the game's own changes from ours.
    Vec3 placedPosition;
    float placedRotation = 0;
    Vec2 placedVelocity;
    b2Transform placedStatic;
    bool seen = false;
  };

  b2World world{{0, kGravity}};
  ContactCollector contacts;
  std::unordered_map<std::uint64_t, Entry> entries;
  // This step's bodies in tree order, so that a parent is placed before the bodies under it.
  std::vector<Entry*> inTreeOrder;

  World() { world.SetContactListener(&contacts); }

  void removeBody(Entry& entry) {
    world.DestroyBody(entry.body);
    entry.body = nullptr;
  }

  Entry& makeBody(Object& object) {
    Entry& entry = entries[object.id()];
    entry.object = ObjectRef(&object);
    b2BodyDef def;
    b2Transform placement = placementOf(object);
    def.position = placement.p;
    def.angle = placement.q.GetAngle();
    def.userData.pointer = static_cast<std::uintptr_t>(object.id());
    entry.body = world.CreateBody(&def);
    if (auto* rigid = object.get<RigidBody>()) entry.body->SetLinearVelocity(toWorld(rigid->velocity));
    entry.placedStatic = placement;
    rememberPlacement(entry, object);
    return entry;
  }

  // A body that changes type (a collider that is given a rigid body) starts from where its object stands.
  void rebuild(Entry& entry, BodyPlan plan, Object& object) {
    b2Body& body = *entry.body;
    if (entry.plan && entry.plan->type != plan.type) teleport(body, placementOf(object));
    while (b2Fixture* f = body.GetFixtureList()) body.DestroyFixture(f);
    body.SetType(plan.type);
    body.SetFixedRotation(plan.fixedRotation);
    for (const ShapePlan& s : plan.shapes) {
      b2PolygonShape box;
      box.SetAsBox(s.halfSize.x, s.halfSize.y, {s.centre.x, s.centre.y}, s.angle);
      b2FixtureDef def;
      def.shape = &box;
      def.density = 1;
      def.friction = s.material.friction;
      def.restitution = s.material.bounciness;
      def.isSensor = s.trigger;
      body.CreateFixture(&def);
    }
    if (plan.type == b2_dynamicBody && plan.mass > 0) {
      b2MassData mass;
      body.GetMassData(&mass);
      float ratio = mass.mass > 0 ? plan.mass / mass.mass : 1;
      mass.I *= ratio;
      mass.mass = plan.mass;
      body.SetMassData(&mass);
    }
    entry.plan = std::move(plan);
  }

  // Step 1 for one object: make, update or move its body to match the object.
  void sync(Object& object) {
    auto found = entries.find(object.id());
    Entry& entry = found != entries.end() ? found->second : makeBody(object);
    entry.seen = true;
    inTreeOrder.push_back(&entry);
    b2Body& body = *entry.body;
    bool active = object.activeInTree();
    if (body.IsEnabled() != active) body.SetEnabled(active);
    if (!active) return;

    auto* rigid = object.get<RigidBody>();
    BodyPlan plan = planOf(object, rigid);
    if (plan != entry.plan) rebuild(entry, std::move(plan), object);

    if (follows(object)) {
      body.SetGravityScale(rigid->gravityScale);
      body.SetLinearDamping(rigid->drag);
      if (object.localPosition() != entry.placedPosition || object.localRotation().z != entry.placedRotation)
        teleport(body, placementOf(object));
      if (rigid->freezeAll)
        body.SetLinearVelocity({0, 0});
      else if (rigid->velocity != entry.placedVelocity)
        body.SetLinearVelocity(toWorld(rigid->velocity));
      if (auto* force = object.get<ConstantForce>(); force && body.GetType() == b2_dynamicBody)
        body.ApplyForceToCenter({force->force.x, force->force.y}, true);
    } else {
      // A static collider stands where its object is, wherever its parents took it.
      b2Transform placement = placementOf(object);
      if (placement.p != entry.placedStatic.p || placement.q.s != entry.placedStatic.q.s ||
          placement.q.c != entry.placedStatic.q.c) {
        teleport(body, placement);
        entry.placedStatic = placement;
      }
    }
  }

  static bool follows(const Object& object) {
    auto* rigid = object.get<RigidBody>();
    return rigid && rigid->bodyType != BodyType::Static;
  }

  static void teleport(b2Body& body, const b2Transform& placement) {
    body.SetTransform(placement.p, placement.q.GetAngle());
    body.SetAwake(true);
  }

  // Step 3 for one object: the object goes where its body went.
  void place(Entry& entry) {
    Object* object = entry.object.get();
    if (!object || !entry.body->IsEnabled() || !follows(*object)) return;
    const b2Body& body = *entry.body;
    object->setCanvasPosition(toCanvas(body.GetPosition()));
    float parentRotation = object->parent() ? object->parent()->localToCanvas().rotationDegrees() : 0;
    Vec3 rotation = object->localRotation();
    rotation.z = body.GetAngle() / kDegreesToRadians - parentRotation;
    object->setLocalRotation(rotation);
    object->get<RigidBody>()->velocity = toCanvas(body.GetLinearVelocity());
    rememberPlacement(entry, *object);
  }

  static void rememberPlacement(Entry& entry, Object& object) {
    entry.placedPosition = object.localPosition();
    entry.placedRotation = object.localRotation().z;
    if (auto* rigid = object.get<RigidBody>()) entry.placedVelocity = rigid->velocity;
  }

  void removeUnseen() {
    for (auto it = entries.begin(); it != entries.end();) {
      Object* object = it->second.object.get();
      bool keep = it->second.seen && object && !object->destroyPending();
      if (keep) {
        it->second.seen = false;
        ++it;
      } else {
        removeBody(it->second);
        it = entries.erase(it);
      }
    }
  }

  void dispatchContacts() {
    auto began = std::move(contacts.began);
    contacts.began.clear();
    for (auto [a, b] : began) {
      auto ea = entries.find(a), eb = entries.find(b);
      if (ea == entries.end() || eb == entries.end()) continue;
      // Each hook may destroy or deactivate either object: look both up again before each call.
      if (Object* oa = ea->second.object.get(); oa)
        if (Object* ob = eb->second.object.get(); ob) callContactHooks(*oa, *ob);
      if (Object* ob = eb->second.object.get(); ob)
        if (Object* oa = ea->second.object.get(); oa) callContactHooks(*ob, *oa);
    }
  }
};

PhysicsSystem::PhysicsSystem() : world_(std::make_unique<World>()) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::fixedStep(Object& scene, double dt) {
  World& w = *world_;
  w.inTreeOrder.clear();
  scene.forEachInTree([&](Object& object) {
    if (ownsBody(object) && !object.destroyPending()) w.sync(object);
  });
  w.removeUnseen();
  w.world.Step(static_cast<float>(dt), kVelocityIterations, kPositionIterations);
  for (World::Entry* entry : w.inTreeOrder) w.place(*entry);
  w.dispatchContacts();
}

void PhysicsSystem::sceneUnloading(Object&) { world_ = std::make_unique<World>(); }

std::size_t PhysicsSystem::bodyCount() const { return world_->entries.size(); }

}  // namespace engine
