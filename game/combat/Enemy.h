// The base of every enemy: a DamageObject whose react zone (a child EnemyReactZone) notices the
// hero. Companions (animation, ragdoll, aim line, guns, wreckage) hang on its three events.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/data/RefField.h"
#include "game/combat/DamageObject.h"

namespace engine {
class Transform;
}
class StageManager;
class EnemyReactZone;

class Enemy : public DamageObject {
 public:
  using TransformEvent = engine::Event<engine::Transform*>;

  engine::Ref<::StageManager> stageManager;
  engine::Ref<engine::Transform> playerTarget;
  TransformEvent OnPlayerEnterReactZoneEvent{"Enemy.OnPlayerEnterReactZoneEvent"};
  engine::Event<> OnKillPlayerEvent{"Enemy.OnKillPlayerEvent"};
  engine::Event<> OnThisEnemyDeadEvent{"Enemy.OnThisEnemyDeadEvent"};
  // Named in data so that an enemy without its zone is a load error rather than a harmless statue.
  engine::Ref<EnemyReactZone> reactZone;

  void DestroyThis() override;
  virtual void KillPlayer();
  virtual void OnPlayerEnterReactZone(engine::Transform* playerTarget);
  void OnLevelEnd(bool isVictory);
  bool LevelEnded() const;

  void Visit(engine::FieldVisitor& v) override;

 protected:
  const char* ClassName() const override = 0;
  // Subclasses take their settings and hit points here, before the enemy's own creation steps.
  virtual void OnCreateEnemy() {}
  // Spawns a shot's bullet at the muzzle, looking at the target; traced by the shooter's class.
  void SpawnBullet(const engine::TemplateRef& bullet, engine::SceneObject* fireFX, engine::Transform* target,
                   const char* shooter);

 private:
  void OnCreateDamageObject() final;
};
