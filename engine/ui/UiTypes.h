// Registers the interface's component types with the type registry (once).
#pragma once

namespace engine {

void RegisterUiTypes();

}  // namespace engine
