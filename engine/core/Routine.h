// Timed routines: C++20 coroutines owned by a component. A routine runs at once up to its first
// wait, then resumes when the frame reaches the point its awaitable names (see World::Frame).
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Component;
struct RoutineState;

// What a suspended routine waits for.
enum class RoutineWait : uint8_t { None, NextFrame, PhysicsStep, Seconds, RealSeconds, Until, EndOfFrame };

// The return type of a routine: `engine::Routine Blink() { co_await engine::Seconds{0.1f}; }`.
// It owns the coroutine until it is started (StartRoutine) or awaited by another routine.
class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;  // the routine that awaits this one
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from per-size free lists: a hit or a flash starts routines in steady play, and
    // the same few frame sizes return every time.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  // False in the sanitizer build, where every frame is its own heap block.
  static bool FramesPooled();

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  Handle Release() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it as a child; the parent resumes when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// The handle StartRoutine gives back, for StopRoutine and IsRunning.
struct RoutineHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
void Suspend(Routine::Handle h, RoutineWait wait, double seconds = 0, std::function<bool()> until = {});
}

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::Suspend(h, RoutineWait::NextFrame); }
  void await_resume() const noexcept {}
};
struct NextPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::Suspend(h, RoutineWait::PhysicsStep); }
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::Suspend(h, RoutineWait::EndOfFrame); }
  void await_resume() const noexcept {}
};
// Scaled game time.
struct Seconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::Suspend(h, RoutineWait::Seconds, seconds); }
  void await_resume() const noexcept {}
};
// Unscaled time: runs on through slow motion and pause.
struct RealSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::Suspend(h, RoutineWait::RealSeconds, seconds); }
  void await_resume() const noexcept {}
};
// Checked once a frame, with the frame's routines.
struct Until {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate && predicate(); }
  void await_suspend(Routine::Handle h) const { detail::Suspend(h, RoutineWait::Until, 0, predicate); }
  void await_resume() const noexcept {}
};

}  // namespace engine
