/*
 * Ties an enemy to the stage and to its own events. Creation runs the subclass's setup first, then
 * subscribes to the react zone's event, whose handler keeps the transform that a later shot can
 * aim at. Death is announced before the shared destruction, and subclasses fire through one common
 * helper.
 */
#include "game/combat/Enemy.h"

#include "engine/core/Quaternion.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/data/Instantiate.h"
#include "engine/data/RefField.h"
#include "game/combat/EnemyReactZone.h"
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"

void Enemy::Visit(engine::FieldVisitor& v) {
  DamageObject::Visit(v);
  // A fresh read must name the zone; an instance's override finds it set by its template already.
  if (v.IsReading() && !reactZone) {
    std::string ref;
    std::string component;
    // Looks only at whether the entry names anything; a block left out altogether also leaves ref
    // empty and is reported.
    if (v.BeginObject("reactZone")) {
      v.VisitString("ref", ref);
      v.VisitString("component", component);
      v.EndObject();
    }
    if (ref.empty()) v.ReportError("reactZone", "an enemy needs its react zone: a child with a sphere collider and an EnemyReactZone");
  }
  v.Field("reactZone", reactZone);
}

void Enemy::OnCreateDamageObject() {
  OnCreateEnemy();
  stageManager.Reset(GameManager::StageManager());
  if (::StageManager* stage = stageManager.Get()) stage->OnLevelEndEvent.AddListener(this, &Enemy::OnLevelEnd);
  OnPlayerEnterReactZoneEvent.AddListener(this, &Enemy::OnPlayerEnterReactZone);
}

void Enemy::OnPlayerEnterReactZone(engine::Transform* target) { playerTarget.Reset(target); }

void Enemy::KillPlayer() { OnKillPlayerEvent.Invoke(); }

void Enemy::OnLevelEnd(bool) {}

bool Enemy::LevelEnded() const {
  const ::StageManager* stage = stageManager.Get();
  // Without a stage the level counts as still running.
  return stage && stage->isLevelEnded();
}

void Enemy::DestroyThis() {
  // Listeners must run while the object still exists: the ragdoll detaches its body during this
  // event.
  OnThisEnemyDeadEvent.Invoke();
  DamageObject::DestroyThis();
}

void Enemy::SpawnBullet(const engine::TemplateRef& bullet, engine::SceneObject* fireFX, engine::Transform* target,
                        const char* shooter) {
  // No muzzle or no target cancels the whole shot, while an empty bullet template still lights the
  // muzzle and writes the trace.
  if (!fireFX || !target) return;
  fireFX->SetActive(true);
  const engine::Vector3 from = fireFX->GetTransform().Position();
  const engine::Vector3 at = target->Position();
  const engine::Quaternion look = engine::Quaternion::LookRotation(at - from);
  if (engine::trace::Enabled())
    engine::trace::Write("event", std::string(shooter) + ".Shot",
                         engine::trace::Args().Add(Object().Name()).Add(at.x).Add(at.y).Add(at.z));
  if (bullet) engine::Instantiate(bullet, from, look);
}
