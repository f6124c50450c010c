/*
 * Keeps entries sorted by wake order, then by sequence, and tells current entries from stale ones
 * by a generation number. Add and Remove both raise the component's counter for this slot: after
 * Add (1), Remove (2), Add (3), only the entry holding 3 is listed.
 */
#include "engine/core/UpdateList.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace engine {

bool UpdateList::Listed(const Entry& e) const { return e.component->listGeneration_[slot_] == e.generation; }

void UpdateList::Insert(const Entry& e) {
  auto later = [](const Entry& a, const Entry& b) {
    return a.wakeOrder != b.wakeOrder ? a.wakeOrder < b.wakeOrder : a.sequence < b.sequence;
  };
  // New components usually go last: check before searching.
  if (entries_.empty() || !later(e, entries_.back())) {
    entries_.push_back(e);
  } else {
    entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), e, later), e);
  }
}

void UpdateList::Add(Component& c) {
  uint32_t gen = ++c.listGeneration_[slot_];
  Entry e{c.wakeOrder_, c.sequence_, &c, gen};
  // Inserting now could shift or reallocate entries_ under the loop in Run.
  if (running_) {
    pending_.push_back(e);
  } else {
    Insert(e);
  }
}

void UpdateList::Remove(Component& c) {
  ++c.listGeneration_[slot_];
  dirty_ = true;
}

void UpdateList::Purge() {
  if (dirty_) {
    // Listed reads the component itself, so its memory must still be there.
    std::erase_if(entries_, [this](const Entry& e) { return !Listed(e); });
    std::erase_if(pending_, [this](const Entry& e) { return !Listed(e); });
    dirty_ = false;
  }
}

}  // namespace engine
