/*
 * Hands out increasing layout stamps from 1, leaving 0 for unresolved frames.
 */
#include "engine/ui/LayoutClock.h"

namespace engine {

uint64_t NextLayoutStamp() {
  static uint64_t clock = 0;
  return ++clock;
}

}  // namespace engine
