/*
 * Parks a suspended coroutine in its run: an awaiter's suspend records the wait and the handle,
 * due() tests that wait against the clock or the condition, and resume() continues the handle.
 */
#include "engine/core/sequence.h"

#include "engine/core/clock.h"

namespace engine {

bool SequenceRun::due() const {
  switch (wait) {
    case Wait::None:
      return true;
    case Wait::Seconds:
      // The small tolerance accepts a time that rounding left just short of resumeAt.
      return clock->time() + 1e-9 >= resumeAt;
    case Wait::Frame:
      return clock->frameCount() >= resumeFrame;
    case Wait::Condition:
      return condition();
  }
  return true;
}

void SequenceRun::resume() {
  // Cleared before resuming, because the coroutine may record its next wait here before
  // current.resume() returns.
  wait = Wait::None;
  condition = nullptr;
  current.resume();
}

void WaitSeconds::suspend(SequenceRun& run, co::coroutine_handle<> h) const {
  run.wait = SequenceRun::Wait::Seconds;
  run.resumeAt = run.clock->time() + seconds;
  run.current = h;
}

void WaitFrame::suspend(SequenceRun& run, co::coroutine_handle<> h) const {
  run.wait = SequenceRun::Wait::Frame;
  run.resumeFrame = run.clock->frameCount() + 1;
  run.current = h;
}

void WaitUntil::suspend(SequenceRun& run, co::coroutine_handle<> h) {
  run.wait = SequenceRun::Wait::Condition;
  run.condition = std::move(condition);
  run.current = h;
}

}  // namespace engine
