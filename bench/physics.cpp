// One physics step of a game screen at its busiest: 60 bubbles between two walls, piled on the floor and
// pushing each other, each with its own constant force and, like the real ones, a picture (whose collider
// is off until it is freed), a tap target and a turning centre below it.
#include "engine/physics/physics.h"
#include "engine/scene/object.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

engine::Object& addBox(engine::Object& parent, const std::string& name, engine::Vec2 at, engine::Vec2 size) {
  auto object = std::make_unique<engine::Object>(name);
  object->rectOrAdd().sizeDelta = size;
  object->setAnchoredPosition(at);
  object->add<engine::BoxCollider>();
  return parent.addChild(std::move(object));
}

std::unique_ptr<engine::Object> screenWithBubbles(int bubbles) {
  auto canvas = std::make_unique<engine::Object>("canvas");
  canvas->rectOrAdd().sizeDelta = {1200, 1920};
  addBox(*canvas, "wallLeft", {-625, 0}, {50, 1920});
  addBox(*canvas, "wallRight", {625, 0}, {50, 1920});
  addBox(*canvas, "floor", {0, -985}, {1200, 50});
  for (int i = 0; i < bubbles; ++i) {
    const int column = i % 7, row = i / 7;
    engine::Object& bubble =
        addBox(*canvas, "bubble" + std::to_string(i),
               {-450.0f + 150.0f * static_cast<float>(column), -800.0f + 170.0f * static_cast<float>(row)}, {140, 140});
    bubble.add<engine::RigidBody>().material.bounciness = 0.3f;
    bubble.add<engine::ConstantForce>().force = {static_cast<float>(i % 9 - 4), 0};
    addBox(bubble, "picture", {0, 0}, {100, 100}).get<engine::BoxCollider>()->enabled = false;
    bubble.addChild(std::make_unique<engine::Object>("button"));
    bubble.addChild(std::make_unique<engine::Object>("centre"));
  }
  return canvas;
}

void physicsStepOf60Bubbles(benchmark::State& state) {
  auto canvas = screenWithBubbles(60);
  engine::PhysicsSystem physics;
  // Let them fall and pile up first: a step with every bubble in contact is the costly one.
  for (int i = 0; i < 150; ++i) physics.fixedStep(*canvas, 0.02);
  for ([[maybe_unused]] auto _ : state) physics.fixedStep(*canvas, 0.02);
  state.counters["bodies"] = static_cast<double>(physics.bodyCount());
}
BENCHMARK(physicsStepOf60Bubbles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
