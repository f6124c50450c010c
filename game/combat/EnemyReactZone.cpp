/*
 * Queries a sphere for the hero on each physics step. While no target is held it looks for one;
 * after that it checks that the held one is still inside. Finding him raises the enemy's and the
 * stage's events and begins a time scale on the player, and losing him deals damage equal to his
 * maximum health. DeactivateThis ends what GetFocus began, on loss or when the zone is disabled,
 * and isActivated marks the time between.
 */
#include "game/combat/EnemyReactZone.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/Enemy.h"
#include "game/combat/Player.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/player/Health.h"

namespace {
// Null for no collider, for another tag, and for a tagged object that has no Player.
Player* PlayerOf(engine::Collider* collider) {
  if (!collider || !collider->Object().CompareTag(EnemyReactZone::playerTag)) return nullptr;
  return collider->Object().GetComponent<Player>();
}
}  // namespace

void EnemyReactZone::Visit(engine::FieldVisitor& v) {
  v.Field("attentionMultiplier", attentionMultiplier);
  // The zone's reach is its sphere; components are read in order, so the collider comes first.
  if (v.IsReading() && !Object().GetComponent<engine::SphereCollider>())
    v.ReportError("", "a react zone needs a sphere collider on its object, listed before the zone");
}

void EnemyReactZone::OnCreate() {
  if (const ::GameConfig* config = GameManager::GameConfig()) playerMask = config->playerMask;
  stageEventsManager.Reset(GameManager::StageEventsManager());
  stageManager.Reset(GameManager::StageManager());
  thisEnemy.Reset(GetComponentInParent<Enemy>());
  if (auto* sphere = Object().GetComponent<engine::SphereCollider>()) {
    sphere->SetIsTrigger(true);
    // A sphere of radius 5 on an object with a z scale of 2 reaches 10. It is worked out once, so
    // later scaling does not change it.
    radius = sphere->Radius() * GetTransform().LocalScale().z;
  }
}

void EnemyReactZone::OnPhysicsStep() {
  std::vector<engine::Collider*>& found = found_;  // kept: this runs every step
  // Triggers are ignored, so the zones' own spheres, made triggers in OnCreate, never turn up as
  // hits.
  engine::Physics::OverlapSphere(GetTransform().Position(), radius, found, playerMask, engine::QueryTriggers::Ignore);
  colliders.assign(found.begin(), found.end());
  if (!target)
    SearchTarget(found);
  else
    StayFocused(found);
}

void EnemyReactZone::SearchTarget(const std::vector<engine::Collider*>& found) {
  for (engine::Collider* c : found) {
    if (!c->Object().CompareTag(playerTag)) continue;
    // A tagged object without a Player leaves target null, and the loop goes on to the next
    // collider.
    target.Reset(c->Object().GetComponent<Player>());
    if (Player* player = target.Get()) {
      GetFocus(*player);
      return;
    }
  }
}

void EnemyReactZone::StayFocused(const std::vector<engine::Collider*>& found) {
  Player* inside = nullptr;
  for (engine::Collider* c : found) {
    if ((inside = PlayerOf(c))) break;
  }
  // With no Player among the hits, inside is null and differs from held, which counts as leaving.
  // If the held Player no longer exists, nothing is lost.
  if (Player* held = target.Get(); held && inside != held) LoseFocus(*held);
}

void EnemyReactZone::GetFocus(Player& player) {
  if (Enemy* enemy = thisEnemy.Get()) enemy->OnPlayerEnterReactZoneEvent.Invoke(player.HipsTransform.Get());
  ::StageEventsManager* events = stageEventsManager.Get();
  if (events) events->OnEnterReactZoneEvent.Invoke();
  // Applied once the hero is caught, so the next step queries the new reach: 10 with a multiplier
  // of 1.5 becomes 15. The trace line below shows the changed value.
  radius *= attentionMultiplier;
  if (events) events->OnEnterSlowMoveZoneEvent.Invoke(true);
  isActivated = true;
  TraceZone("EnemyReactZone.GetFocus");
  player.BeginTimeScale(*this);
}

void EnemyReactZone::LoseFocus(Player& player) {
  TraceZone("EnemyReactZone.LoseFocus");
  if (auto* health = player.Object().GetComponent<Skyrail::Gameplay::Health>()) {
    // Without a setting of its own, the maximum comes from a default HealthSetting.
    const float maxHealth = health->Setting() ? health->Setting()->MaxHealth() : Skyrail::Gameplay::HealthSetting().MaxHealth();
    engine::Transform* parent = GetTransform().Parent();
    health->TakeDamage(maxHealth, parent ? &parent->Object() : nullptr);
  }
  if (Enemy* enemy = thisEnemy.Get()) enemy->KillPlayer();
  DeactivateThis(&player);
}

void EnemyReactZone::DeactivateThis(Player* player) {
  // The player can be null when the target has gone; the stage event and the flag are still
  // handled.
  if (player) player->EndTimeScale(*this);
  if (::StageEventsManager* events = stageEventsManager.Get()) events->OnEnterSlowMoveZoneEvent.Invoke(false);
  isActivated = false;
  TraceZone("EnemyReactZone.DeactivateThis");
}

void EnemyReactZone::OnDisable() {
  // A zone that never caught the hero, or has already let go, must not end the time scale again.
  if (isActivated) DeactivateThis(target.Get());
}

void EnemyReactZone::TraceZone(const char* what) const {
  if (!engine::trace::Enabled()) return;
  const Enemy* enemy = thisEnemy.Get();
  engine::trace::Write("event", what,
                       engine::trace::Args().Add(enemy ? enemy->Object().Name() : Object().Name()).Add(radius));
}
