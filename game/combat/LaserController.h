// Keeps the laser between the hero's hands, on the plane of play, turned towards the finger, and
// casts the beam every physics step.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine
class StageProgressManager;
class Laser;

class LaserController : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<::StageProgressManager> stageProgressManager;
  engine::Ref<::Laser> laser;
  engine::Ref<engine::Transform> playerTransform;
  engine::Ref<engine::Transform> leftHand;
  engine::Ref<engine::Transform> rightHand;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnPhysicsStep() override;
  void OnLateFrame() override;
};
