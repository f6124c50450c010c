// Timed routines: one slot with a generation per running routine, and the wait lists the frame
// resumes. Starting and resuming each pass one gate: the owner is attached, there and not going away.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace engine {

class Component;
class RoutineScheduler;

struct RoutineState {
  RoutineScheduler* scheduler = nullptr;
  Component* owner = nullptr;
  HandleId ownerId;
  RoutineHandle handle;
  Routine::Handle root;
  Routine::Handle current;  // the innermost routine, the one to resume
  RoutineWait wait = RoutineWait::None;
  double wakeAt = 0;
  int64_t suspendFrame = 0;
  std::function<bool()> until;
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
  bool vacant = false;  // freed: the slot waits for its next routine
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const TimeState& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once to its first wait. The owner must be attached (the caller checks).
  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(RoutineHandle handle);
  bool IsRunning(RoutineHandle handle) const;
  void StopAllOf(Component& owner);

  // The frame's resume points.
  void ResumePhysicsStep() { ResumeList(waitPhysics_, RoutineWait::PhysicsStep); }
  void ResumeFrame() { ResumeList(waitFrame_, RoutineWait::NextFrame); }
  void ResumeEndOfFrame() { ResumeList(waitEndOfFrame_, RoutineWait::EndOfFrame); }

  void BeginFrame() { budgetLeft_ = budget_; }
  void SetBudget(int maxResumes) { budget_ = maxResumes; }
  // Destroys every routine (the world's teardown).
  void Clear();

  // Called by the awaitables.
  void Suspend(RoutineState& state, RoutineWait wait, double seconds, std::function<bool()> until);

 private:
  RoutineState* StateOf(RoutineHandle handle) const;
  void ResumeList(std::vector<RoutineHandle>& list, RoutineWait kind);
  void Resume(RoutineState& state);
  void Free(RoutineState& state);

  const TimeState& time_;
  std::vector<std::unique_ptr<RoutineState>> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<RoutineHandle> waitFrame_, waitPhysics_, waitEndOfFrame_;
  std::vector<RoutineHandle> dueRoom_, keptRoom_;  // ResumeList's scratch, empty between passes
  int budget_ = 1000000;
  int budgetLeft_ = 1000000;
};

}  // namespace engine
