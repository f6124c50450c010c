// The enemies' blocks of the game configuration (game/combat's soldier and his bullets, tank,
// airship and the boss).
#pragma once

#include "engine/core/FieldVisitor.h"
#include "game/core/settings/DamageObjectSettings.h"

namespace GameSettings {

struct BulletSettings {
  float speed = 1000;
  float selfDestroyTime = 0.6f;
  void Visit(engine::FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("selfDestroyTime", selfDestroyTime);
  }
};

struct EnemySettings : DamageObjectSettings {
  BulletSettings bulletSettings;
  void Visit(engine::FieldVisitor& v) {
    DamageObjectSettings::Visit(v);
    v.Field("bulletSettings", bulletSettings);
  }
};

struct AirshipSettings : DamageObjectSettings {
  float fallingSpeedPerSecond = 9.81f;
  void Visit(engine::FieldVisitor& v) {
    DamageObjectSettings::Visit(v);
    v.Field("fallingSpeedPerSecond", fallingSpeedPerSecond);
  }
};

struct TankSettings : DamageObjectSettings {};

struct BossSettings : DamageObjectSettings {
  float delayBeforeReactingToPlayer = 1;
  float timeToKillPlayer = 10;
  void Visit(engine::FieldVisitor& v) {
    DamageObjectSettings::Visit(v);
    v.Field("delayBeforeReactingToPlayer", delayBeforeReactingToPlayer);
    v.Field("timeToKillPlayer", timeToKillPlayer);
  }
};

}  // namespace GameSettings
