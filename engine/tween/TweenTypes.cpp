/*
 * Registers TweenShowcase as a Component type; the static flag makes repeated calls do nothing.
 */
#include "engine/tween/TweenTypes.h"

#include "engine/core/TypeBuilder.h"
#include "engine/tween/TweenShowcase.h"

namespace engine {

void RegisterTweenTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  TypeBuilder<TweenShowcase>("TweenShowcase").Base<Component>();
}

}  // namespace engine
