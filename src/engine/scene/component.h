// Components and behaviours: what objects are made of. Behaviours carry the game's code in hooks that
// the runtime calls in a fixed order (see runtime.h).
#pragma once

#include "engine/core/math.h"
#include "engine/core/sequence.h"
#include "engine/scene/fields.h"
#include "engine/scene/members.h"

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Object;

class Component {
 public:
  virtual ~Component() = default;

  Object& object() const { return *object_; }
  // The name layouts use for this component's type ("Image", "MainScript").
  const std::string& typeName() const { return typeName_; }
  void setTypeName(std::string name) { typeName_ = std::move(name); }

  // The fields, operations and sequences this component shows to layouts.
  virtual void describe(Members&) {}
  const Members& members();

  // Pointer targets: graphics that catch the pointer (an image, a label).
  virtual bool catchesPointer() const { return false; }
  // Whether children outside the object's rectangle are cut away (a scroll view): they neither show nor
  // take the pointer there.
  virtual bool clipsChildren() const { return false; }
  // Components that a pointer drags (a scroll view): a press that moves far enough becomes a drag, which
  // moves them instead of clicking what is under the pointer.
  virtual bool takesDrags() const { return false; }
  virtual void drag(Vec2 /*canvasDelta*/) {}
  // Values that scripted runs can read ("text", "fill", "interactable").
  virtual std::optional<std::string> property(std::string_view) const { return std::nullopt; }

 private:
  friend class Object;
  Object* object_ = nullptr;
  std::string typeName_;
  std::unique_ptr<Members> members_;
};

struct PointerEvent {
  Vec2 position;  // canvas units
  int pointerId = 0;
};

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  // Hooks. None runs while the object is inactive in the tree or the behaviour is disabled.
  virtual void onLoad() {}
  virtual void onStart() {}
  virtual void fixedTick() {}
  virtual void frame() {}
  virtual void onContact(Object& /*other*/) {}
  // The back key (Escape, the phone's back button), in the frame of the press. A press first goes to what
  // is shown on top: `closeOnBack` is asked from the last behaviour in tree order (drawn last) to the first,
  // and the first that closes something (returns true) ends the press. Only a press that nothing closed
  // reaches every behaviour's `onBack`.
  virtual bool closeOnBack() { return false; }
  virtual void onBack() {}
  virtual void pointerDown(const PointerEvent&) {}
  virtual void pointerUp(const PointerEvent&) {}
  virtual void click(const PointerEvent&) {}
  virtual void pointerExit(const PointerEvent&) {}
  // Whether this behaviour takes pointer events: the event goes to the nearest such object at or above
  // the pointer target.
  virtual bool wantsPointer() const { return false; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // Runs hooks only when enabled and the object is active in the tree.
  bool live() const;

  // Runs the sequence's first step at once; the rest follows as its waits end.
  void start(Sequence sequence);
  // Starts a sequence that describe() listed; throws std::out_of_range for an unknown name.
  void startByName(const std::string& name);
  void stopAllSequences();
  std::size_t runningSequences() const { return runs_.size(); }

  // Called by the runtime.
  void resumeDueSequences();
  bool loaded = false;
  bool started = false;

 private:
  struct Run {
    SequenceRun state;
    Sequence sequence;
    bool cancelled = false;
  };
  void removeEndedRuns();

  bool enabled_ = true;
  // A sequence may stop all sequences from inside its own step: its frame is then freed after the step.
  int resuming_ = 0;
  // Counts a pass of steps for as long as it lasts, also when a step throws.
  struct Resuming {
    explicit Resuming(Behaviour& b) : behaviour(b) { ++behaviour.resuming_; }
    ~Resuming() { --behaviour.resuming_; }
    Resuming(const Resuming&) = delete;
    Resuming& operator=(const Resuming&) = delete;
    Behaviour& behaviour;
  };
  // A list, so that a sequence started from inside another one's step does not move the running one.
  std::list<Run> runs_;
};

}  // namespace engine
