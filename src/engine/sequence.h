// Timed sequences: C++20 coroutines that the game writes as straight-line steps with waits in between.
//
//   Sequence spawn() { for (...) { makeBubble(); co_await wait(0.1111); } }
//   start(spawn());          // the first step runs here, before start returns
//
// A sequence waits a number of seconds (on the game's clock, never the wall clock), one frame, or until a
// condition holds (a web request is done). `co_await other()` runs another sequence as a step of this one.
// A sequence belongs to the behaviour that started it and is destroyed with it, without resuming: the
// destructors of its locals run (a pending web request is released).
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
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
  std::coroutine_handle<> current;
  bool finished = false;

  bool due() const;
  void resume();
};

class [[nodiscard]] Sequence {
 public:
  struct promise_type {
    SequenceRun* run = nullptr;
    std::coroutine_handle<> continuation;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.continuation) return p.continuation;
        p.run->finished = true;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { throw; }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Sequence() { reset(); }

  // Binds the sequence to its run and runs its first step.
  void begin(SequenceRun& run);

  // Awaiting a sequence runs it inline: its first step now, its waits are the caller's waits.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle caller) noexcept {
    handle_.promise().run = caller.promise().run;
    handle_.promise().continuation = caller;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  explicit Sequence(Handle handle) : handle_(handle) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Awaiters.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};

inline WaitSeconds wait(double seconds) { return {seconds}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitUntil until(std::function<bool()> condition) { return {std::move(condition)}; }

}  // namespace engine
