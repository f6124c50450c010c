/*
 * Adds a swing axis and the twist and swing limits to what Joint keeps. Each setter stores its
 * values as given and then calls Changed, so a joint already in the physics world is marked for an
 * update.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/core/FieldVisitor.h"
namespace engine {

void CharacterJoint::SetSwingAxis(const Vector3& axis) {
  swingAxis_ = axis;
  Changed();
}
void CharacterJoint::SetTwistLimits(float low, float high) {
  lowTwistLimit_ = low;
  highTwistLimit_ = high;
  Changed();
}
void CharacterJoint::SetSwingLimits(float swing1, float swing2) {
  swing1Limit_ = swing1;
  swing2Limit_ = swing2;
  Changed();
}

void CharacterJoint::Visit(FieldVisitor& v) {
  Joint::Visit(v);
  v.Field("swingAxis", swingAxis_);
  v.Field("lowTwistLimit", lowTwistLimit_);
  v.Field("highTwistLimit", highTwistLimit_);
  v.Field("swing1Limit", swing1Limit_);
  v.Field("swing2Limit", swing2Limit_);
}

}  // namespace engine
