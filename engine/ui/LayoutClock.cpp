/*
 * Two independent counters whose readers first see 1 or more, leaving 0 for unset.
 */
#include "engine/ui/LayoutClock.h"

namespace engine {

namespace {
uint64_t interfaceStamp = 1;
}

uint64_t NextLayoutStamp() {
  static uint64_t clock = 0;
  return ++clock;
}

void TouchInterface() { ++interfaceStamp; }
uint64_t InterfaceStamp() { return interfaceStamp; }

}  // namespace engine
