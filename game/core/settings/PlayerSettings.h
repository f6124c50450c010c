// The hero's shooting and energy block of the game configuration (game/combat's Player).
#pragma once

#include "engine/core/FieldVisitor.h"

namespace GameSettings {

struct PlayerSettings {
  float damagePerSecond = 3;
  float energyDecreasingSpeed = 0.5f;
  float joystickDistanceToShootThreshold = 0.1f;
  float bossKillPlayerDelayOnZeroEnergy = 1;
  void Visit(engine::FieldVisitor& v) {
    v.Field("damagePerSecond", damagePerSecond);
    v.Field("energyDecreasingSpeed", energyDecreasingSpeed);
    v.Field("joystickDistanceToShootThreshold", joystickDistanceToShootThreshold);
    v.Field("bossKillPlayerDelayOnZeroEnergy", bossKillPlayerDelayOnZeroEnergy);
  }
};

}  // namespace GameSettings
