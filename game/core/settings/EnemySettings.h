// The enemies' blocks of the game configuration (game/combat's soldier and his bullets, tank,
// airship and the boss).
#pragma once

#include <string>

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
  // A fight of more than ten minutes is a typo, not a design.
  static constexpr float kMaxSeconds = 600;
  static constexpr float kMaxHP = 1000000;
  float delayBeforeReactingToPlayer = 1;
  float timeToKillPlayer = 10;
  // A configuration without the block still gives a boss worth fighting (of no hit points he would
  // fall to the first touch of the beam).
  BossSettings() { HP = 10; }
  void Visit(engine::FieldVisitor& v) {
    DamageObjectSettings::Visit(v);
    v.Field("delayBeforeReactingToPlayer", delayBeforeReactingToPlayer);
    v.Field("timeToKillPlayer", timeToKillPlayer);
    if (!v.IsReading()) return;
    // A boss of no hit points would die at the first touch of the beam, before his fight began.
    if (!(HP > 0 && HP <= kMaxHP)) v.ReportError("HP", "must be more than 0 and at most 1000000, not " + std::to_string(HP));
    if (!(delayBeforeReactingToPlayer >= 0 && delayBeforeReactingToPlayer <= kMaxSeconds))
      v.ReportError("delayBeforeReactingToPlayer",
                    "must be from 0 to 600 seconds, not " + std::to_string(delayBeforeReactingToPlayer));
    if (!(timeToKillPlayer > 0 && timeToKillPlayer <= kMaxSeconds))
      v.ReportError("timeToKillPlayer", "must be more than 0 and at most 600 seconds, not " + std::to_string(timeToKillPlayer));
  }
};

}  // namespace GameSettings
