/*
 * Runs the shared setup, then snaps the soldier's root to a yaw of 0 or 180 degrees.
 */
#include "game/combat/EnemySmallAnimationController.h"

#include "engine/core/Quaternion.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "game/combat/Enemy.h"

void EnemySmallAnimationController::OnCreate() {
  // Has to come first: it fills thisEnemy, whose transform is the one turned below.
  EnemyAnimationController::OnCreate();
  Enemy* enemy = thisEnemy.Get();
  engine::Transform& root = enemy ? enemy->GetTransform() : GetTransform();
  // Only a yaw above 90 turns him back: 100 becomes 180, while 90 itself becomes 0.
  const float facing = root.LocalEulerAngles().y > 90 ? 180.0f : 0.0f;
  root.SetLocalRotation(engine::Quaternion::Euler(0, facing, 0));
  if (facing != 0) horizontalAnimDirection = -1;
  transitionTime = 0.4f;
  if (engine::trace::Enabled())
    engine::trace::Write("event", "EnemySmallAnimationController.Face",
                         engine::trace::Args().Add(root.Object().Name()).Add(facing).Add(horizontalAnimDirection));
}
