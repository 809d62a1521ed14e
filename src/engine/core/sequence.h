// Timed sequences: C++20 coroutines that the game writes as straight-line steps with waits in between.
//
//   Sequence spawn() { for (...) { makeBubble(); co_await wait(0.1111); } }
//   start(spawn());          // the first step runs here, before start returns
//
// A sequence waits a number of seconds (on the game's clock, never the wall clock), one frame, or until a
// condition holds (a web request is done). `co_await other()` runs another sequence as a step of this one;
// a `SequenceOf<T>` hands its `co_return value;` to the sequence that awaits it:
//
//   SequenceOf<SoundClipRef> speech(...) { ...; co_return clip; }
//   SoundClipRef clip = co_await speech(...);
//
// A sequence belongs to the behaviour that started it and is destroyed with it, without resuming: the
// destructors of its locals run (a pending web request is released). Only a sequence without a value is
// started on its own; one with a value is always awaited.
#pragma once

#include "engine/core/coroutine.h"

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace engine {

class Clock;

// The state shared by one started sequence and the sequences it awaits: what it waits for and which
// coroutine frame to resume.
struct SequenceRun {
  const Clock* clock = nullptr;
  enum class Wait { None, Seconds, Frame, Condition } wait = Wait::None;
  double resumeAt = 0;
  long long resumeFrame = 0;
  std::function<bool()> condition;
  co::coroutine_handle<> current;
  bool finished = false;

  bool due() const;
  void resume();
};

namespace detail {

struct SequencePromiseBase {
  SequenceRun* run = nullptr;
  co::coroutine_handle<> continuation;

  co::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class Promise>
    co::coroutine_handle<> await_suspend(co::coroutine_handle<Promise> h) noexcept {
      auto& p = h.promise();
      if (p.continuation) return p.continuation;
      p.run->finished = true;
      return co::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  // The fault goes on to whoever resumed the sequence (the frame); the sequence cannot go on after it, so
  // its run ends and is never resumed again.
  void unhandled_exception() {
    run->finished = true;
    throw;
  }
};

template <class T>
struct SequenceResult {
  std::optional<T> value;
  void return_value(T v) { value = std::move(v); }
  T take() { return std::move(*value); }
};
template <>
struct SequenceResult<void> {
  void return_void() {}
  void take() {}
};

}  // namespace detail

template <class T>
class [[nodiscard]] SequenceOf {
 public:
  struct promise_type : detail::SequencePromiseBase, detail::SequenceResult<T> {
    SequenceOf get_return_object() { return SequenceOf(Handle::from_promise(*this)); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  SequenceOf(SequenceOf&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  SequenceOf& operator=(SequenceOf&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~SequenceOf() { reset(); }

  // Binds the sequence to its run and runs its first step.
  void begin(SequenceRun& run) {
    handle_.promise().run = &run;
    run.current = handle_;
    run.resume();
  }

  // Awaiting a sequence runs it inline: its first step now, its waits are the caller's waits.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class CallerPromise>
  co::coroutine_handle<> await_suspend(co::coroutine_handle<CallerPromise> caller) noexcept {
    handle_.promise().run = caller.promise().run;
    handle_.promise().continuation = caller;
    return handle_;
  }
  T await_resume() { return handle_.promise().take(); }

 private:
  explicit SequenceOf(Handle handle) : handle_(handle) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

using Sequence = SequenceOf<void>;

// Awaiters. Each tells the run of the awaiting sequence what it waits for.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(co::coroutine_handle<Promise> h) const {
    suspend(*h.promise().run, h);
  }
  void await_resume() const noexcept {}
  void suspend(SequenceRun& run, co::coroutine_handle<> h) const;
};
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(co::coroutine_handle<Promise> h) const {
    suspend(*h.promise().run, h);
  }
  void await_resume() const noexcept {}
  void suspend(SequenceRun& run, co::coroutine_handle<> h) const;
};
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  template <class Promise>
  void await_suspend(co::coroutine_handle<Promise> h) {
    suspend(*h.promise().run, h);
  }
  void await_resume() const noexcept {}
  void suspend(SequenceRun& run, co::coroutine_handle<> h);
};

inline WaitSeconds wait(double seconds) { return {seconds}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitUntil until(std::function<bool()> condition) { return {std::move(condition)}; }

}  // namespace engine
