// The lifecycle states of scene objects and components. Every gate that must refuse work for
// something on its way out asks Destroyed(), which is true from the Destroy call on.
#pragma once

#include <cstdint>

namespace engine {

// Going away, in order: a thing only ever moves down this list.
enum class LifeState : uint8_t {
  Alive,
  Destroying,  // Destroy was called: no new work; its hooks end in the frame's destroy flush
  Ending,      // its OnDisable and OnDestroy are running
  Dead,        // lifecycle over; the memory goes at the end of the frame
};

// How far a component woke (separate from going away: a live component being destroyed still
// gets its OnDisable).
enum class WakeState : uint8_t {
  New,    // attached; OnCreate has not run
  Awake,  // OnCreate ran; not enabled or its object inactive
  Live,   // OnEnable ran and OnDisable has not
};

}  // namespace engine
