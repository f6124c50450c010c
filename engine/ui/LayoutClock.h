// One counter for every layout change, so a cached rect knows whether anything it depends on moved.
#pragma once

#include <cstdint>

namespace engine {

uint64_t NextLayoutStamp();

// Rises whenever a field that the interface's layout or hit test reads is set (a rect transform's
// placement, a graphic's raycast target, a canvas group's blocking, a canvas's order or scale). With
// the world's change stamp and the screen size it tells whether a hit test can answer differently.
void TouchInterface();
uint64_t InterfaceStamp();

}  // namespace engine
