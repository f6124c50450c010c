/*
 * Holds the bodies below this object still until the enemy's death event, then releases them with
 * one impulse and cuts this object loose from its parent. InitRagdoll fills the list that
 * EnableRagdoll walks, so it has to run before the death. The isActivated flag makes the release
 * happen once.
 */
#include "game/combat/EnemyRagdollController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/combat/Enemy.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/core/StageProgressManager.h"

void EnemyRagdollController::OnCreate() {
  settings = EnemyRagdollSettings{};
  thisEnemy.Reset(GetComponentInParent<Enemy>());
  if (Enemy* enemy = thisEnemy.Get()) enemy->OnThisEnemyDeadEvent.AddListener(this, &EnemyRagdollController::ProcessDeath);
  InitRagdoll();
}

void EnemyRagdollController::InitRagdoll() {
  // Emptied first, so that a repeated call rebuilds the list instead of listing each body twice.
  rigidbodies.clear();
  for (engine::RigidBody* body : GetComponentsInChildren<engine::RigidBody>(true)) {
    rigidbodies.emplace_back(body);
    body->SetIsKinematic(true);
    if (auto* collider = body->Object().GetComponent<engine::Collider>()) collider->SetEnabled(false);
  }
}

void EnemyRagdollController::ProcessDeath() {
  // If no Player is found, this stays the ragdoll's own position and the push comes out as zero:
  // the bodies are released without an impulse.
  engine::Vector3 hero = GetTransform().Position();
  if (::StageProgressManager* progress = GameManager::StageProgressManager())
    if (auto* player = dynamic_cast<Player*>(progress->Player())) hero = player->GetTransform().Position();
  // Not normalised: a body farther from the hero is pushed harder.
  EnableRagdoll(GetTransform().Position() - hero);
}

void EnemyRagdollController::EnableRagdoll(engine::Vector3 forceDirection) {
  if (isActivated) return;
  isActivated = true;
  int released = 0;
  for (auto& ref : rigidbodies) {
    engine::RigidBody* body = ref.Get();
    if (!body) continue;
    // This comes before AddForce because a kinematic body does not respond to forces.
    body->SetIsKinematic(false);
    if (auto* collider = body->Object().GetComponent<engine::Collider>()) collider->SetEnabled(true);
    // With the default force of 3, a hero 2 units away gives an impulse of magnitude 6.
    body->AddForce(forceDirection * settings.deadRagdollForce, engine::ForceMode::Impulse);
    ++released;
  }
  if (engine::trace::Enabled())
    engine::trace::Write("event", "EnemyRagdollController.EnableRagdoll",
                         engine::trace::Args().Add(Object().Name()).Add(forceDirection.x).Add(forceDirection.y)
                             .Add(forceDirection.z).Add(released));
  // This happens inside the death event, before the enemy's object is destroyed; still a child,
  // the body would go with it.
  GetTransform().SetParent(nullptr, true);
  StopAllRoutines();
  CancelInvoke();
}
