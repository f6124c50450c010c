// Registers the tween module's component types.
#pragma once

namespace engine {
void RegisterTweenTypes();
}
