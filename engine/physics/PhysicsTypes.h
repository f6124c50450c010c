// Registers the physics components with the type registry (names, factories, fields), once, at
// start-up, before any scene loads.
#pragma once

namespace engine {

void RegisterPhysicsTypes();

}  // namespace engine
