// Delayed calls by name, in scaled time. Scheduling and running each pass one gate: the owner is
// there and not going away; delays and periods are finite, and a repeating call's period is above zero.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Time.h"

namespace engine {

class Component;

class InvokeScheduler {
 public:
  explicit InvokeScheduler(const TimeState& time) : time_(time) {}
  InvokeScheduler(const InvokeScheduler&) = delete;
  InvokeScheduler& operator=(const InvokeScheduler&) = delete;

  // False (with the reason logged) when refused. The owner must be attached (the caller checks).
  bool Schedule(Component& owner, std::string name, float delay, bool repeating, float period,
                std::function<void()> call);
  // One name, or every call of the owner.
  void Cancel(const Component& owner, std::string_view name, bool all);
  bool Has(const Component& owner, std::string_view name, bool any) const;
  // Runs the calls that fell due, in order of due time, then scheduling order; each at most once.
  void RunDue();
  void SetBudget(int maxCalls) { budget_ = maxCalls; }
  void Clear();

 private:
  struct Entry {
    Component* owner;
    HandleId ownerId;
    std::string name;
    double due;
    double period;  // < 0: once
    std::function<void()> call;
    uint64_t sequence;
    bool done = false;
  };
  static uint64_t Key(HandleId id) { return (uint64_t(id.index) << 32) | id.generation; }
  const std::vector<Entry*>* Of(const Component& owner) const;
  void EraseDone();

  const TimeState& time_;
  std::vector<std::unique_ptr<Entry>> entries_;
  // Per owner, so ending a component's calls does not scan every call in the world.
  std::unordered_map<uint64_t, std::vector<Entry*>> byOwner_;
  std::vector<Entry*> dueRoom_;  // RunDue's scratch, empty between passes
  uint64_t nextSequence_ = 1;
  int budget_ = 100000;
  bool anyDone_ = false;
};

}  // namespace engine
