// 2D physics: rigid bodies, constant forces and box colliders, simulated by the physics system at every
// fixed tick. Positions, sizes and velocities are canvas units; masses are kilograms and forces newtons of
// the simulated world, in which kCanvasUnitsPerMetre canvas units make one metre.
//
// What a fixed step does, in this order:
//   1. bodies are made for objects that became live and removed for objects that are gone, inactive or
//      destroyed; an object whose local position or rotation was changed since the last step moves its
//      body there (a teleport). A rigid body takes the colliders on its object and on the objects below it
//      that have no rigid body of their own (the picture inside a bubble is part of the bubble); a collider
//      with no rigid body on or above its object is a static body of its own, which stands wherever its
//      object is;
//   2. each constant force pushes its body; the world steps;
//   3. every object with a body of its own (not a static one) is placed where its body is, whatever its
//      parents did meanwhile; objects without a body follow their parents and animations as usual;
//   4. contacts that began during the step call onContact on the behaviours of both objects, after the
//      world is done stepping, so the hooks may change anything.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/members.h"
#include "engine/scene/runtime.h"

#include <memory>
#include <string>

namespace engine {

inline constexpr float kCanvasUnitsPerMetre = 100;

enum class BodyType { Dynamic, Kinematic, Static };

template <>
struct FieldCodec<BodyType> {
  static void read(const LayoutValue& v, BodyType& out, LoadContext&);
};

// How a surface slides and bounces. A layout gives one inline ({"friction": 0.4, "bounciness": 0.6}) or
// as a resource path to a JSON text of that form ("Physics/token"), which many bodies share.
struct PhysicsMaterial {
  float friction = 0.4f;
  float bounciness = 0;  // 0 keeps none of the speed on impact, 1 keeps all
  bool operator==(const PhysicsMaterial&) const = default;
};

template <>
struct FieldCodec<PhysicsMaterial> {
  static void read(const LayoutValue& v, PhysicsMaterial& out, LoadContext& context);
};

class RigidBody : public Component {
 public:
  BodyType bodyType = BodyType::Dynamic;
  float gravityScale = 1;
  bool freezeRotation = false;
  // Holds position and rotation; the body still meets what moves into it.
  bool freezeAll = false;
  float mass = 1;
  float drag = 0;  // linear damping, per second
  PhysicsMaterial material;
  // Canvas units per second; set by the game to throw the body, kept up to date by each step.
  Vec2 velocity;

  void describe(Members& m) override;
};

// A force on its object's rigid body at every fixed step, in newtons.
class ConstantForce : public Component {
 public:
  Vec2 force;
  void describe(Members& m) override;
};

class BoxCollider : public Component {
 public:
  bool enabled = true;
  // Meets others without pushing them (it still reports contacts).
  bool isTrigger = false;
  // Local units, around `offset` from the object's pivot. A size of zero (the default) fits the object's
  // rectangle, as it is at each step.
  Vec2 size;
  Vec2 offset;

  // Fixes the collider to the rectangle as it is now.
  void fitToRect();
  // The box in local units: its size (at least one unit each way) and its centre.
  Vec2 effectiveSize() const;
  Vec2 effectiveOffset() const;

  void describe(Members& m) override;

 private:
  bool fitsRect() const;
};

class PhysicsSystem : public System {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;
  void fixedStep(Object& scene, double dt) override;
  void sceneUnloading(Object& scene) override;

  // Bodies in the world now (for tests and measurements).
  std::size_t bodyCount() const;

 private:
  struct World;
  std::unique_ptr<World> world_;
};

}  // namespace engine
