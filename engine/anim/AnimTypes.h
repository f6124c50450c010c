// Registers the animation module's types: the Animator component and the clip and controller
// assets (and the state cycler the demonstration scene uses).
#pragma once

namespace engine {

void RegisterAnimTypes();

}  // namespace engine
