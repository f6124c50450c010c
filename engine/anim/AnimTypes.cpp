/*
 * Makes the animation assets and components known to the engine's type system, once per process
 * however often it is called.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Animator.h"
#include "engine/anim/StateCycler.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void RegisterAnimTypes() {
  static bool registered = false;
  if (registered) return;
  // Set before the registrations, so a repeated call returns at once.
  registered = true;
  TypeBuilder<AnimationClip>("AnimationClip");
  TypeBuilder<AnimatorController>("AnimatorController");
  TypeBuilder<Animator>("Animator").Base<Component>();
  TypeBuilder<StateCycler>("StateCycler")
      .Base<Component>()
      .Expose("Land", &StateCycler::Land)
      .Expose("TakeOff", &StateCycler::TakeOff);
}

}  // namespace engine
