#include "engine/core/Ref.h"

namespace engine::handles {

std::vector<Slot> table{{nullptr, 0}};  // slot 0 stays empty: a zero id is "no target"
static std::vector<uint32_t> freeSlots;

HandleId Allocate(RefTarget* target) {
  uint32_t index;
  if (!freeSlots.empty()) {
    index = freeSlots.back();
    freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(table.size());
    table.push_back({nullptr, 0});
  }
  Slot& slot = table[index];
  slot.target = target;
  if (++slot.generation == 0) slot.generation = 1;  // zero means "never valid"
  return {index, slot.generation};
}

void Release(HandleId id) {
  if (!Alive(id)) return;
  Slot& slot = table[id.index];
  slot.target = nullptr;
  if (++slot.generation == 0) slot.generation = 1;
  freeSlots.push_back(id.index);
}

}  // namespace engine::handles
