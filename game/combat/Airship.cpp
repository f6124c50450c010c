/*
 * Takes the airship's hit points from the config, splits them evenly among its guns and switches
 * off a random gun when damage brings the hit points down to the next threshold. The gun list
 * doubles as the counter: each loss shortens it, and its length sets the next threshold.
 */
#include "game/combat/Airship.h"

#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/data/Instantiate.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"

void Airship::Visit(engine::FieldVisitor& v) {
  Enemy::Visit(v);
  v.Field("gunsObj", gunsObj);
  v.Field("gunExplosionParticle", gunExplosionParticle);
}

void Airship::OnCreateEnemy() {
  if (const ::GameConfig* config = GameManager::GameConfig()) settings = config->airshipSettings;
  SetHP(settings.HP);
  gunNumber = static_cast<int>(gunsObj.size());
  // Without guns there is no share to lose (and no division by zero).
  oneGunHP = gunNumber > 0 ? HP() / static_cast<float>(gunNumber) : 0;
}

void Airship::ProcessDamaging() {
  // With 300 hit points and 3 guns the share stays 100, so guns go at 200, at 100 and at 0.
  const int n = static_cast<int>(gunsObj.size());
  // One gun per hit at most, even when a hit crosses several thresholds.
  if (n > 0 && HP() <= oneGunHP * static_cast<float>(n - 1)) {
    const int index = engine::Random::Range(0, n);
    if (engine::SceneObject* gun = gunsObj[index].Get()) {
      gun->SetActive(false);
      if (gunExplosionParticle)
        engine::Instantiate(gunExplosionParticle, gun->GetTransform().Position(), engine::Quaternion::Identity());
      if (engine::trace::Enabled())
        engine::trace::Write("event", "Airship.BlowOffGun",
                             engine::trace::Args().Add(Object().Name()).Add(gun->Name()).Add(HP()).Add(n - 1));
    }
    // Erased even when the reference no longer resolves, otherwise the threshold would not move
    // on.
    gunsObj.erase(gunsObj.begin() + index);
  }
  Enemy::ProcessDamaging();
}
