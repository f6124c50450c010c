// The damage model's blocks of the game configuration (game/combat's DamageObject, Block and
// explosives); the enemies' blocks build on DamageObjectSettings.
#pragma once

#include "engine/core/FieldVisitor.h"

namespace GameSettings {

struct DamageObjectFlashSettings {
  float flashDuration = 0.05f;
  float flashPeriod = 0.1f;
  void Visit(engine::FieldVisitor& v) {
    v.Field("flashDuration", flashDuration);
    v.Field("flashPeriod", flashPeriod);
  }
};

// The base of the per-kind blocks of enemies and explosives.
struct DamageObjectSettings {
  float HP = 0;
  void Visit(engine::FieldVisitor& v) { v.Field("HP", HP); }
};

struct BlockSettings {
  float HP = 0;
  void Visit(engine::FieldVisitor& v) { v.Field("HP", HP); }
};

struct ExplosiveObjectSettings : DamageObjectSettings {
  float damageAmount = 1;
  void Visit(engine::FieldVisitor& v) {
    DamageObjectSettings::Visit(v);
    v.Field("damageAmount", damageAmount);
  }
};

}  // namespace GameSettings
