/*
 * Finds the laser and hand bones at creation, drives the laser's cast from the physics step and
 * poses the laser in the late frame. The pose is built in a fixed order: hands' midpoint, sideways
 * correction of the body, then rotation from the joystick direction.
 */
#include "game/combat/LaserController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "game/combat/Laser.h"
#include "game/core/GameManager.h"
#include "game/core/StageProgressManager.h"

void LaserController::Visit(engine::FieldVisitor& v) {
  v.Field("animator", animator);
  v.Field("playerTransform", playerTransform);
}

void LaserController::OnCreate() {
  stageProgressManager.Reset(GameManager::StageProgressManager());
  laser.Reset(GetComponent<::Laser>());
  leftHand.Reset();
  rightHand.Reset();
  if (engine::Animator* a = animator.Get()) {
    leftHand.Reset(a->GetBoneTransform(engine::HumanBone::LeftHand));
    rightHand.Reset(a->GetBoneTransform(engine::HumanBone::RightHand));
  }
}

void LaserController::OnPhysicsStep() {
  if (::Laser* l = laser.Get()) l->ProcessShoting();
}

void LaserController::OnLateFrame() {
  engine::Transform& self = GetTransform();
  // Without a rig (a fixed laser) the designer's placement stands.
  engine::Transform* left = leftHand.Get();
  engine::Transform* right = rightHand.Get();
  if (left && right) self.SetPosition((left->Position() + right->Position()) * 0.5f);
  if (engine::Transform* body = playerTransform.Get()) {
    const engine::Vector3 p = body->Position();
    // Shifts the body sideways by the laser's own x: with the laser at x = 0.3 the body moves by
    // -0.3, which brings a laser that moves along with it to x = 0.
    body->SetPosition({p.x - self.Position().x, p.y, p.z});
  }
  const ::StageProgressManager* progress = stageProgressManager.Get();
  if (!progress) return;
  const engine::Vector2 aim = progress->joystickDirection();
  // The stick's x becomes world z and its y stays up, so an aim of (1, 0) points the beam along
  // +z.
  const engine::Vector3 forward{0, aim.y, aim.x};
  // A zero aim (no finger yet) keeps the current heading rather than snapping to identity.
  if (forward.SqrMagnitude() > 1e-10f) self.SetRotation(engine::Quaternion::LookRotation(forward, engine::Vector3::Up()));
}
