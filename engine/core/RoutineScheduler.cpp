#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// Frame deltas are floats summed into doubles: a wait of 0.05 s at 100 fps must end on the fifth frame.
constexpr double kTimeSlack = 1e-5;

// The one resume gate: work whose owner died or is going away is dropped.
bool OwnerGone(const RoutineState& s) { return !handles::Alive(s.ownerId) || s.owner->Destroyed(); }
}  // namespace

// Sizes rounded to 64 bytes up to 2 KB; larger frames go straight to the heap. Freed frames stay on
// their list (per thread, so a stray routine off the main thread is no race). The sanitizer build
// keeps every frame on the heap, so a resumed dead routine faults at once and the leak check sees
// each frame as the program's own.
namespace {
constexpr std::size_t kFrameGrain = 64;
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kFrameClasses = 0;
#else
constexpr std::size_t kFrameClasses = 32;
#endif
constinit thread_local void* t_freeFrames[kFrameClasses > 0 ? kFrameClasses : 1] = {};
}  // namespace

bool Routine::FramesPooled() { return kFrameClasses > 0; }

void* Routine::promise_type::operator new(std::size_t size) {
  std::size_t c = (size + kFrameGrain - 1) / kFrameGrain;
  if (c >= kFrameClasses) return ::operator new(size);
  if (void* frame = t_freeFrames[c]) {
    t_freeFrames[c] = *static_cast<void**>(frame);
    return frame;
  }
  return ::operator new(c * kFrameGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  std::size_t c = (size + kFrameGrain - 1) / kFrameGrain;
  if (c >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  *static_cast<void**>(frame) = t_freeFrames[c];
  t_freeFrames[c] = frame;
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
  for (auto& s : slots_) {
    if (s && s->root) {
      Routine::Handle root = s->root;
      // Cleared before destroy, because destroying the frame runs the destructors of the routine's
      // locals, which could call back into the scheduler.
      s->root = {};
      root.destroy();
    }
  }
  slots_.clear();
  freeSlots_.clear();
  waitFrame_.clear();
  waitPhysics_.clear();
  waitEndOfFrame_.clear();
}

RoutineState* RoutineScheduler::StateOf(RoutineHandle h) const {
  if (!h || h.index >= slots_.size()) return nullptr;
  RoutineState* s = slots_[h.index].get();
  // The generation test rejects handles from earlier users of the slot: after reuse {3, 1} no
  // longer matches {3, 2}.
  return s && !s->vacant && s->handle == h ? s : nullptr;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  if (!routine.Valid()) return {};
  if (owner.Destroyed()) {
    LogWarning("cannot start a routine on '" + owner.Name() + "': it is being destroyed");
    return {};
  }
  if (!owner.Object().ActiveInHierarchy()) {
    LogWarning("cannot start a routine on '" + owner.Name() + "': the object is inactive");
    return {};
  }
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(nullptr);
  }
  // States are allocated one by one so their addresses survive growth of slots_; promises keep raw
  // pointers to them.
  if (!slots_[index]) slots_[index] = std::make_unique<RoutineState>();
  RoutineState& s = *slots_[index];
  // Read before the reset below wipes it. Zero is skipped because it marks an empty handle.
  uint32_t generation = s.handle.generation + 1;
  if (generation == 0) generation = 1;
  s = RoutineState{};
  s.scheduler = this;
  s.owner = &owner;
  s.ownerId = owner.Handle();
  s.handle = {index, generation};
  s.root = routine.Release();
  s.current = s.root;
  // Must be set before the first resume: a wait that finds no state returns without queueing, and
  // nothing would wake the routine.
  s.root.promise().state = &s;
  // Finished routines leave stale handles; drop them before they pile up.
  if (owner.routines_.size() > 16) std::erase_if(owner.routines_, [this](RoutineHandle h) { return !StateOf(h); });
  owner.routines_.push_back(s.handle);
  // Copied first, since the routine may finish inside Resume and free its slot. The returned
  // handle can therefore already be stale.
  RoutineHandle handle = s.handle;
  Resume(s);
  return handle;
}

void RoutineScheduler::Resume(RoutineState& s) {
  // While this is set, Free only records a request, so a routine can stop itself or its owner's
  // routines; the check after resume() carries it out.
  s.running = true;
  s.wait = RoutineWait::None;
  s.current.resume();
  s.running = false;
  if (s.finished || s.stopRequested) Free(s);
}

void RoutineScheduler::Free(RoutineState& s) {
  // A coroutine must not be destroyed while it executes. It runs on to its next suspension or its
  // end, and Resume then frees it.
  if (s.running) {
    s.stopRequested = true;
    return;
  }
  // The state is emptied and the slot released before the frame is destroyed, so destructors that
  // call Stop or Start find it consistent.
  Routine::Handle root = s.root;
  s.root = {};
  s.current = {};
  s.owner = nullptr;
  s.until = nullptr;
  // Vacant, so a stale handle cannot free the slot twice; the generation stays for the next user.
  s.vacant = true;
  s.finished = true;
  freeSlots_.push_back(s.handle.index);
  if (root) root.destroy();
}

void RoutineScheduler::Stop(RoutineHandle h) {
  if (RoutineState* s = StateOf(h)) Free(*s);
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  RoutineState* s = StateOf(h);
  return s && !s->finished && !s->stopRequested;
}

void RoutineScheduler::StopAllOf(Component& owner) {
  std::vector<RoutineHandle> handles;
  handles.swap(owner.routines_);
  for (RoutineHandle h : handles) Stop(h);
  // The list's room goes back to the owner, which starts routines again when next enabled.
  if (owner.routines_.empty()) {
    handles.clear();
    owner.routines_.swap(handles);
  }
}

void RoutineScheduler::ResumeList(std::vector<RoutineHandle>& list, RoutineWait kind) {
  if (list.empty()) return;
  // The scratch lists keep their room from frame to frame (a nested pass would find none and make
  // its own), and the swap hands the empty one to the wait list: routines waiting again allocate
  // nothing.
  std::vector<RoutineHandle> due, kept;
  due.swap(dueRoom_);
  kept.swap(keptRoom_);
  due.swap(list);
  for (RoutineHandle h : due) {
    RoutineState* s = StateOf(h);
    if (!s || s->finished || s->stopRequested) continue;
    if (OwnerGone(*s)) {
      Free(*s);
      continue;
    }
    bool ready = true;
    if (kind == RoutineWait::NextFrame) {
      // A routine that started waiting during this frame resumes next frame.
      if (s->suspendFrame >= time_.frameCount) {
        ready = false;
      } else if (s->wait == RoutineWait::Seconds) {
        ready = time_.time + kTimeSlack >= s->wakeAt;
      } else if (s->wait == RoutineWait::RealSeconds) {
        ready = time_.unscaledTime + kTimeSlack >= s->wakeAt;
      } else if (s->wait == RoutineWait::Until) {
        ready = !s->until || s->until();
        // The predicate may destroy the owner.
        if (StateOf(h) != s || OwnerGone(*s)) {
          if (StateOf(h) == s) Free(*s);
          continue;
        }
      }
    }
    if (!ready) {
      kept.push_back(h);
      continue;
    }
    if (--budgetLeft_ < 0) {
      if (budgetLeft_ == -1)
        LogError("more than " + std::to_string(budget_) + " routine resumes in one frame; stopping a routine of '" +
                 s->owner->Name() + "' and any others past the limit");
      Free(*s);
      continue;
    }
    Resume(*s);
  }
  if (!kept.empty()) {
    kept.insert(kept.end(), list.begin(), list.end());
    list.swap(kept);
  }
  due.clear();
  kept.clear();
  dueRoom_.swap(due);
  keptRoom_.swap(kept);
}

void RoutineScheduler::Suspend(RoutineState& s, RoutineWait wait, double seconds, std::function<bool()> until) {
  s.wait = wait;
  s.suspendFrame = time_.frameCount;
  s.until = std::move(until);
  if ((wait == RoutineWait::Seconds || wait == RoutineWait::RealSeconds) && !std::isfinite(seconds)) {
    // A wait that can never end would keep the routine forever.
    LogError("a routine of '" + (s.owner ? s.owner->Name() : std::string("?")) + "' waits " + std::to_string(seconds) +
             " seconds, which is not a finite number; the routine is stopped");
    // The flag is enough here: control returns to Resume, which frees the routine.
    s.stopRequested = true;
    return;
  }
  switch (wait) {
    case RoutineWait::PhysicsStep:
      waitPhysics_.push_back(s.handle);
      break;
    case RoutineWait::EndOfFrame:
      waitEndOfFrame_.push_back(s.handle);
      break;
    case RoutineWait::Seconds:
      // Stored as an absolute time on the scaled clock, while RealSeconds uses the unscaled one;
      // ResumeList must compare against the same clock.
      s.wakeAt = time_.time + seconds;
      waitFrame_.push_back(s.handle);
      break;
    case RoutineWait::RealSeconds:
      s.wakeAt = time_.unscaledTime + seconds;
      waitFrame_.push_back(s.handle);
      break;
    default:
      waitFrame_.push_back(s.handle);
      break;
  }
}

// --- Routine plumbing --------------------------------------------------------------------------

namespace detail {
void Suspend(Routine::Handle h, RoutineWait wait, double seconds, std::function<bool()> until) {
  RoutineState* s = h.promise().state;
  if (!s) return;
  // The waiting frame may be a nested child, so it becomes the one to resume; its parents stay
  // suspended.
  s->current = h;
  s->scheduler->Suspend(*s, wait, seconds, std::move(until));
}
}  // namespace detail

// When a child ends, returning the parent's handle continues it at once, within the same Resume. A
// root instead marks the state finished and returns control to Resume, which destroys the frame.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->current = Routine::Handle::from_address(p.continuation.address());
    return p.continuation;
  }
  if (p.state) p.state->finished = true;
  return std::noop_coroutine();
}

// The exception is logged and goes no further. The routine then counts as ended, so an awaiting
// parent continues as if the child had completed normally.
void Routine::promise_type::unhandled_exception() {
  std::string owner = state && state->owner ? state->owner->Name() : std::string("?");
  try {
    throw;
  } catch (const std::exception& e) {
    LogError("a routine of '" + owner + "' failed: " + e.what());
  } catch (...) {
    LogError("a routine of '" + owner + "' failed");
  }
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  // The child joins the parent's state, so its waits are queued under the root's handle and
  // stopping the root covers both. Returning its handle starts it immediately.
  child.state = parent.promise().state;
  child.continuation = parent;
  if (child.state) child.state->current = handle_;
  return handle_;
}

}  // namespace engine
