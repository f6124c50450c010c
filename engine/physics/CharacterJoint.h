// A ball joint with limits, for ragdolls: the bone twists about the axis between the low and high
// twist limits and swings away from it by up to swing1 (towards the swing axis) and swing2 limits.
// Angles in degrees.
#pragma once

#include "engine/physics/Joint.h"

namespace engine {

class CharacterJoint : public Joint {
 public:
  const Vector3& SwingAxis() const { return swingAxis_; }
  void SetSwingAxis(const Vector3& axis);
  float LowTwistLimit() const { return lowTwistLimit_; }
  float HighTwistLimit() const { return highTwistLimit_; }
  void SetTwistLimits(float low, float high);
  float Swing1Limit() const { return swing1Limit_; }
  float Swing2Limit() const { return swing2Limit_; }
  void SetSwingLimits(float swing1, float swing2);

  void Visit(FieldVisitor& v) override;

 private:
  Vector3 swingAxis_{0, 1, 0};
  float lowTwistLimit_ = -20;
  float highTwistLimit_ = 70;
  float swing1Limit_ = 40;
  float swing2Limit_ = 40;
};

}  // namespace engine
