/*
 * Takes the small enemy's settings and hit points from the game configuration and, when he kills
 * the player, raises the event before firing a shot, which a missing target or an ended level
 * suppresses.
 */
#include "game/combat/EnemySmall.h"

#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"

void EnemySmall::Visit(engine::FieldVisitor& v) {
  Enemy::Visit(v);
  v.Field("fireFX", fireFX);
  v.Field("bulletObj", bulletObj);
}

void EnemySmall::OnCreateEnemy() {
  if (const ::GameConfig* config = GameManager::GameConfig()) settings = config->smallEnemy;
  SetHP(settings.HP);
}

void EnemySmall::KillPlayer() {
  OnKillPlayerEvent.Invoke();
  if (playerTarget && !LevelEnded()) SpawnBullet(bulletObj, fireFX.Get(), playerTarget.Get(), ClassName());
}
