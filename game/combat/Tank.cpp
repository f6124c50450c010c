/*
 * Aims a turret from the moment the player enters the react zone and fires when OnKillPlayerEvent
 * is raised. The aiming routine runs frame by frame until Shot stops it or the target is gone.
 */
#include "game/combat/Tank.h"

#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Instantiate.h"
#include "game/combat/GunAim.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"

void Tank::Visit(engine::FieldVisitor& v) {
  Enemy::Visit(v);
  v.Field("explosionParticleObj", explosionParticleObj);
  v.Field("thisGunBoneTransform", thisGunBoneTransform);
  v.Field("fireFX", fireFX);
  v.Field("bulletObj", bulletObj);
}

void Tank::OnCreateEnemy() {
  if (const ::GameConfig* config = GameManager::GameConfig()) settings = config->tankSettings;
  OnKillPlayerEvent.AddListener(this, &Tank::Shot);
  SetHP(settings.HP);
}

void Tank::OnPlayerEnterReactZone(engine::Transform* target) {
  playerTarget.Reset(target);
  aimingCoroutine = StartRoutine(ProcessAiming());
}

engine::Routine Tank::ProcessAiming() {
  while (true) {
    engine::Transform* target = playerTarget.Get();
    if (!target) co_return;
    if (engine::Transform* bone = thisGunBoneTransform.Get()) GunAim::Step(*bone, *target, engine::Time::DeltaTime());
    co_await engine::NextFrame{};
  }
}

void Tank::Shot() {
  // Without a target or after the level's end nothing is fired, and aiming is left as it was.
  if (!playerTarget || LevelEnded()) return;
  StopRoutine(aimingCoroutine);
  SpawnBullet(bulletObj, fireFX.Get(), playerTarget.Get(), ClassName());
}

void Tank::DestroyThis() {
  // Comes before the base call, since it reads this object's position.
  if (explosionParticleObj)
    engine::Instantiate(explosionParticleObj, GetTransform().Position(), engine::Quaternion::Identity());
  Enemy::DestroyThis();
}
