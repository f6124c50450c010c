// What the start screen needs of the hero's controller: setting its state by name and rebinding
// it when the run starts. The player subsystem fills these at its registration; until then the
// start screen's own trace line is the only sign of the hand-off.
#pragma once

#include <functional>
#include <string_view>

namespace engine {
class Component;
}

struct HeroHandOff {
  // controller.State = state ("Idle", "Run").
  static inline std::function<void(engine::Component& controller, std::string_view state)> setState;
  // controller.Rebind()
  static inline std::function<void(engine::Component& controller)> rebind;
};
