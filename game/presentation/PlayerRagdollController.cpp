/*
 * Keeps the hero's bone bodies out of physics until he dies, then hands the rig over to them. A
 * lost level or the ragdoll event leads to EnableRagdoll, which starts ProcessRagdoll once. After
 * a delay, that routine fails the game, stops the animator, frees the bodies, and cuts the rig and
 * camera loose before the old parent is destroyed.
 */
#include "game/presentation/PlayerRagdollController.h"

#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/player/CameraController.h"

namespace {
// Only colliders on the body's own object are switched.
void SetColliders(engine::SceneObject& object, bool enabled) {
  for (engine::Collider* c : object.GetComponents<engine::Collider>()) c->SetEnabled(enabled);
}
}  // namespace

void PlayerRagdollController::OnCreate() {
  if (StageManager* stage = GameManager::StageManager())
    stage->OnLevelEndEvent.AddListener(this, &PlayerRagdollController::OnLevelEnd);
  if (StageEventsManager* events = GameManager::StageEventsManager())
    events->OnActivatePlayerRagdollEvent.AddListener(this, &PlayerRagdollController::EnableRagdoll);
  if (const GameConfig* config = GameManager::GameConfig()) settings = config->playerAnimationSettings.ragdollSettings;
  InitRagdoll();
}

void PlayerRagdollController::InitRagdoll() {
  rigidbodies.clear();
  for (engine::RigidBody* body : Object().GetComponentsInChildren<engine::RigidBody>(true)) {
    rigidbodies.emplace_back(body);
    body->SetIsKinematic(true);
    SetColliders(body->Object(), false);
  }
}

void PlayerRagdollController::EnableRagdoll(engine::Vector3 forceDirection) {
  // Should both events arrive for one death, the first one's force counts and the second is
  // ignored.
  if (isActivated) return;
  isActivated = true;
  StartRoutine(ProcessRagdoll(forceDirection));
}

void PlayerRagdollController::OnLevelEnd(bool isVictory) {
  if (!isVictory) EnableRagdoll(engine::Vector3::Zero());
}

engine::Routine PlayerRagdollController::ProcessRagdoll(engine::Vector3 forceDirection) {
  co_await engine::Seconds{settings.delayBeforeDeath};
  // FailGame calls into other code that may destroy this component, so the reference is checked
  // before any member is used again.
  engine::Ref<PlayerRagdollController> self(this);
  if (engine::trace::Enabled()) {
    char dir[96];
    std::snprintf(dir, sizeof dir, "[%g,%g,%g]", forceDirection.x, forceDirection.y, forceDirection.z);
    engine::trace::Write("event", "PlayerRagdollController.ProcessRagdoll",
                         engine::trace::Args().AddRaw(dir).Add(static_cast<int>(rigidbodies.size())));
  }
  if (StageManager* stage = GameManager::StageManager()) stage->FailGame();
  if (!self) co_return;
  // The rig keeps its animator on the hero's root; the nearest one above drives these bones.
  if (auto* animator = Object().GetComponentInParent<engine::Animator>(true)) animator->SetEnabled(false);
  for (auto& ref : rigidbodies) {
    engine::RigidBody* body = ref.Get();
    if (!body) continue;
    // Must come before AddForce, since a kinematic body ignores forces.
    body->SetIsKinematic(false);
    SetColliders(body->Object(), true);
    // A lost level passes a zero direction, so the body gets no push and just drops.
    body->AddForce(forceDirection * settings.deadRagdollForce, engine::ForceMode::Impulse);
  }
  engine::Transform& t = GetTransform();
  // Taken before detaching, after which Parent() no longer leads to it.
  engine::Ref<engine::Transform> parent(t.Parent());
  t.SetParent(nullptr, true);
  if (CameraController* camera = CameraController::Instance()) {
    // Detached so that the camera survives if it hangs below the parent destroyed at the end.
    camera->GetTransform().SetParent(nullptr, true);
    camera->SetEnabled(false);
  }
  StopAllRoutines();
  CancelInvoke();
  if (engine::Transform* p = parent.Get()) engine::Destroy(p->Object());
}
