/*
 * Holds delayed and repeating calls until their due time and runs them in batches. entries_ owns
 * each call, while byOwner_ indexes the same entries by raw pointer for cancelling and lookup.
 * Cancelling or finishing a call only sets its done flag and anyDone_; EraseDone frees the flagged
 * entries at the end of RunDue, so pointers held during the pass stay valid.
 */
#include "engine/core/InvokeScheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Lets a call run this much early, so rounding in the clock does not hold it back a frame: one due
// at 0.5 runs at 0.499995.
constexpr double kTimeSlack = 1e-5;  // as for routine waits
}

bool InvokeScheduler::Schedule(Component& owner, std::string name, float delay, bool repeating, float period,
                               std::function<void()> call) {
  if (!call) return false;
  const std::string what = (repeating ? "InvokeRepeating '" : "Invoke '") + name + "' on '" + owner.Name() + "': ";
  if (owner.Destroyed()) {
    LogWarning(what + "it is being destroyed");
    return false;
  }
  if (!std::isfinite(delay)) {
    LogError(what + "the delay " + std::to_string(delay) + " is not a finite number");
    return false;
  }
  if (repeating && !(std::isfinite(period) && period > 0)) {
    LogError(what + "the period must be a finite number above zero, not " + std::to_string(period));
    return false;
  }
  auto e = std::make_unique<Entry>();
  e->owner = &owner;
  // The id is kept beside the pointer so that RunDue can ask whether the owner still lives before
  // following the pointer.
  e->ownerId = owner.Handle();
  e->name = std::move(name);
  // A negative delay counts as zero. Even then the call waits for a later RunDue if it is
  // scheduled from inside one, because that pass has already collected its list.
  e->due = time_.time + std::max(0.0f, delay);
  e->period = repeating ? period : -1;
  e->call = std::move(call);
  // Breaks ties between equal due times, as std::sort does not keep the order of equals.
  e->sequence = nextSequence_++;
  byOwner_[Key(e->ownerId)].push_back(e.get());
  entries_.push_back(std::move(e));
  return true;
}

const std::vector<InvokeScheduler::Entry*>* InvokeScheduler::Of(const Component& owner) const {
  auto it = byOwner_.find(Key(owner.Handle()));
  return it == byOwner_.end() ? nullptr : &it->second;
}

void InvokeScheduler::Cancel(const Component& owner, std::string_view name, bool all) {
  if (const auto* list = Of(owner)) {
    for (Entry* e : *list) {
      if (!e->done && (all || e->name == name)) {
        // Only marked, not erased: this may be reached from a call that RunDue is running, whose
        // list still points at the entry.
        e->done = true;
        anyDone_ = true;
      }
    }
  }
}

bool InvokeScheduler::Has(const Component& owner, std::string_view name, bool any) const {
  if (const auto* list = Of(owner))
    for (const Entry* e : *list)
      if (!e->done && (any || e->name == name)) return true;
  return false;
}

void InvokeScheduler::RunDue() {
  if (entries_.empty()) return;
  // The list's room is kept from frame to frame (a nested pass would find none and make its own).
  std::vector<Entry*> due;
  due.swap(dueRoom_);
  due.clear();
  for (auto& e : entries_)
    if (!e->done && e->due <= time_.time + kTimeSlack) due.push_back(e.get());
  std::sort(due.begin(), due.end(), [](const Entry* a, const Entry* b) {
    return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
  });
  int budget = budget_;
  for (Entry* e : due) {
    if (e->done) continue;  // cancelled by an earlier call this frame
    // The one run gate: calls of owners that died or are going away are dropped.
    if (!handles::Alive(e->ownerId) || e->owner->Destroyed()) {
      e->done = true;
      anyDone_ = true;
      continue;
    }
    // Over the budget a call is dropped for good, repeating ones included, rather than put off to
    // the next frame.
    if (--budget < 0) {
      LogError("more than " + std::to_string(budget_) + " delayed calls in one frame; dropping '" + e->name + "' on '" +
               e->owner->Name() + "'");
      e->done = true;
      anyDone_ = true;
      continue;
    }
    // A single call is marked before it runs, so Has no longer reports it from inside the call.
    if (e->period < 0) {
      e->done = true;
      anyDone_ = true;
    } else {
      // Steps from the due time, not from now, so lateness does not add up. Due at 1.0 with period
      // 0.1 and the clock at 1.35, it runs once now, and the next pass finds it still due at 1.1.
      e->due += e->period;
    }
    // Entries live until EraseDone below, so a call that cancels its own entry still runs whole.
    e->call();
  }
  due.clear();
  dueRoom_.swap(due);
  EraseDone();
}

void InvokeScheduler::EraseDone() {
  if (!anyDone_) return;
  anyDone_ = false;
  // The index must let go of the pointers before the entries are freed below.
  for (auto& e : entries_) {
    if (!e->done) continue;
    auto it = byOwner_.find(Key(e->ownerId));
    if (it == byOwner_.end()) continue;
    std::erase(it->second, e.get());
    if (it->second.empty()) byOwner_.erase(it);
  }
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->done; });
}

// Frees entries at once instead of marking them, so it must not be called from a call that RunDue
// is running.
void InvokeScheduler::Clear() {
  entries_.clear();
  byOwner_.clear();
}

}  // namespace engine
