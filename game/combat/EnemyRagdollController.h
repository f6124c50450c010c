// An enemy's ragdoll: its bone bodies stay kinematic and without contacts while he lives; at his
// death they are released with a push away from the hero and the body leaves the enemy's object,
// so it stays in the level when the enemy is destroyed.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class RigidBody;
}
class Enemy;

class EnemyRagdollController : public engine::Component {
 public:
  // Not in the configuration: every ragdoll makes its own with the default.
  struct EnemyRagdollSettings {
    float deadRagdollForce = 3;
  };

  engine::Ref<Enemy> thisEnemy;
  EnemyRagdollSettings settings;
  bool isActivated = false;
  std::vector<engine::Ref<engine::RigidBody>> rigidbodies;

  void InitRagdoll();
  void ProcessDeath();
  void EnableRagdoll(engine::Vector3 forceDirection);

  void OnCreate() override;
};
