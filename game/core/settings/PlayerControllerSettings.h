// The hero's movement block of the game configuration (game/player's PlayerController and its states).
#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/FieldVisitor.h"
#include "engine/data/LayerMask.h"

namespace GameSettings {

// Each member needs its line in Visit to take part in the configuration; without one it would keep
// the default given here.
struct PlayerControllerSettings {
  float speed = 20;
  float speedInAir = 8;
  float gravityMult = 10;
  float jumpDuration = 1;
  float jumpHeight = 1;
  float jumpLength = 3;
  // Keys are pairs of time and value: the curve starts at 0, reaches 1 halfway at 0.5 and is back
  // at 0 at 1.
  engine::AnimationCurve jumpCurve{{{0, 0}, {0.5f, 1}, {1, 0}}};
  float distanceToGround = 1.5f;
  engine::LayerMask groundMask;
  float moveZPos = 10;
  float moveDuration = 5;
  void Visit(engine::FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("speedInAir", speedInAir);
    v.Field("gravityMult", gravityMult);
    v.Field("jumpDuration", jumpDuration);
    v.Field("jumpHeight", jumpHeight);
    v.Field("jumpLength", jumpLength);
    v.Field("jumpCurve", jumpCurve);
    v.Field("distanceToGround", distanceToGround);
    v.Field("groundMask", groundMask);
    v.Field("moveZPos", moveZPos);
    v.Field("moveDuration", moveDuration);
  }
};

}  // namespace GameSettings
