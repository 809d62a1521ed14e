/*
 * Builds a component's member table on first use and steps the sequences of a behaviour. Layout
 * code reaches fields and operations by name through the table. Started sequences wait in `runs_`,
 * are resumed when due, and are marked when stopped; a marked or finished one is freed once no
 * step is running.
 */
#include "engine/scene/component.h"

#include "engine/scene/object.h"
#include "engine/scene/runtime.h"

namespace engine {

const Members& Component::members() {
  if (!members_) {
    members_ = std::make_unique<Members>();
    describe(*members_);
  }
  return *members_;
}

void Members::setField(const std::string& name, const LayoutValue& value, LoadContext& context, ReadValue& read) const {
  setters_.at(name)(value, context, read);
}

void Members::call(const std::string& name, const LayoutValue& args) const { callers_.at(name).caller(args); }

void Members::checkArguments(const std::string& name, const LayoutValue& args) const {
  const Operation& op = callers_.at(name);
  // A call without arguments still needs a list, an empty one, as `startByName` passes.
  if (!args.isList() || args.size() != op.arity)
    throw MemberError("takes " + std::to_string(op.arity) + " argument(s)");
  try {
    op.check(args);
  } catch (const MemberError& e) {
    throw MemberError(std::string("argument of the wrong type: ") + e.what());
  }
}

Behaviour::~Behaviour() = default;

bool Behaviour::live() const { return enabled_ && object().activeInTree(); }

void Behaviour::start(Sequence sequence) {
  Run& run = runs_.emplace_back(Run{SequenceRun{}, std::move(sequence)});
  run.state.clock = &runtime().clock();
  {
    // The first step may stop all sequences, this one included; the raised count keeps its run
    // alive until the step returns.
    Resuming resuming(*this);
    run.sequence.begin(run.state);
  }
  // When started from inside another sequence's step, this removes nothing: the outer pass does
  // it.
  removeEndedRuns();
}

void Behaviour::startByName(const std::string& name) {
  if (!members().hasOperation(name)) throw std::out_of_range("no sequence named " + name);
  members().call(name, LayoutValue::emptyList());
}

void Behaviour::stopAllSequences() {
  for (Run& run : runs_) run.cancelled = true;
  removeEndedRuns();
}

void Behaviour::resumeDueSequences() {
  // Sequences started during this pass already ran their first step; they wait for the next frame.
  std::size_t count = runs_.size();
  auto it = runs_.begin();
  {
    Resuming resuming(*this);
    // With two runs at the start and a third added by a step, the loop ends after two.
    for (std::size_t i = 0; i < count && it != runs_.end(); ++i, ++it) {
      if (!it->cancelled && !it->state.finished && it->state.due()) it->state.resume();
    }
  }
  removeEndedRuns();
}

void Behaviour::removeEndedRuns() {
  if (resuming_ > 0) return;
  runs_.remove_if([](const Run& run) { return run.cancelled || run.state.finished; });
}

}  // namespace engine
