/*
 * Reads and writes the names and timings through Visit and derives the animator hashes from the
 * names in ComputeIds. A read runs both, in that order; PlayerAnimation then works with the hashes
 * and timings.
 */
#include "game/presentation/PlayerAnimationSetting.h"

#include "engine/anim/Animator.h"
#include "engine/core/FieldVisitor.h"

namespace Skyrail::Gameplay {

// The id is left out because ComputeIds derives it from state.
void PlayerAnimationSetting::AnimationData::Visit(engine::FieldVisitor& v) {
  v.Field("state", state);
  v.Field("duration", duration);
}

void PlayerAnimationSetting::ComputeIds() {
  using engine::Animator;
  flyVerticalId_ = Animator::StringToHash(flyVerticalName_);
  flyHorizontalId_ = Animator::StringToHash(flyHorizontalName_);
  shootVerticalId_ = Animator::StringToHash(shootVerticalName_);
  shootHorizontalId_ = Animator::StringToHash(shootHorizontalName_);
  idleId_ = Animator::StringToHash(idleState_);
  runId_ = Animator::StringToHash(runState_);
  flyId_ = Animator::StringToHash(flyState_);
  shootId_ = Animator::StringToHash(shootState_);
  fallId_ = Animator::StringToHash(fallState_);
  jumpId_ = Animator::StringToHash(jumpState_);
  dizzyId_ = Animator::StringToHash(dizzyState_);
  // Each entry keeps its own hash, since PlayerAnimation picks an entry at random and takes its
  // id.
  for (AnimationData& d : landStates_) d.id = Animator::StringToHash(d.state);
  for (AnimationData& d : takeOffStates_) d.id = Animator::StringToHash(d.state);
}

void PlayerAnimationSetting::Visit(engine::FieldVisitor& v) {
  // The keys differ from the member names and identify the values in the stored asset, so renaming
  // one cuts it off from existing data.
  v.Field("FlyVerticalName", flyVerticalName_);
  v.Field("FlyHorizontalName", flyHorizontalName_);
  v.Field("ShootVerticalName", shootVerticalName_);
  v.Field("ShootHorizontalName", shootHorizontalName_);
  v.Field("FlyDampTime", flyDampTime_);
  v.Field("ShootDampTime", shootDampTime_);
  v.Field("CrossFadeTime", crossFadeTime_);
  v.Field("ShootCrossFadeTime", shootCrossFadeTime_);
  v.Field("IdleState", idleState_);
  v.Field("RunState", runState_);
  v.Field("FlyState", flyState_);
  v.Field("ShootState", shootState_);
  v.Field("FallState", fallState_);
  v.Field("LandStates", landStates_);
  v.Field("JumpState", jumpState_);
  v.Field("TakeOffStates", takeOffStates_);
  v.Field("DizzyState", dizzyState_);
  // Has to follow the last field, so that the hashes come from the names just read; writing leaves
  // them alone.
  if (v.IsReading()) ComputeIds();
}

}  // namespace Skyrail::Gameplay
