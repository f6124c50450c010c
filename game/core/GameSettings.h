// The settings blocks the game configuration holds, one record per gameplay class, with the
// defaults their classes give. They live in one place so the configuration's shape is fixed before
// every owner exists; an owner names its block by its own nested name
// (`using PlayerSettings = GameSettings::PlayerSettings;`).
#pragma once

#include <string>

#include "engine/core/AnimationCurve.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Vector2.h"
#include "engine/data/LayerMask.h"

namespace GameSettings {

struct CameraSettings {
  float slowMoveZoomValue = 5;
  float slowMoveZoomTime = 1;
  float victoryStartTimeForNewPos = 15;
  float victoryDecreaseSpeed = 12;
  // The framing of flights (0 leaves the running view): at least this wide at the hero, in metres,
  // whatever the screen's shape; looking this far ahead along the route; blended in and out over
  // this many seconds of real time.
  float flightViewWidth = 0;
  float flightLookAhead = 0;
  float flightBlendTime = 0.6f;
  // After the hero is killed the camera draws back, over this many real seconds, until his killer
  // is in the picture with him, this many metres clear of the edges (0: it stays).
  float causeViewTime = 0.35f;
  float causeViewMargin = 0;
  void Visit(engine::FieldVisitor& v) {
    v.Field("slowMoveZoomValue", slowMoveZoomValue);
    v.Field("slowMoveZoomTime", slowMoveZoomTime);
    v.Field("victoryStartTimeForNewPos", victoryStartTimeForNewPos);
    v.Field("victoryDecreaseSpeed", victoryDecreaseSpeed);
    v.Field("flightViewWidth", flightViewWidth);
    v.Field("flightLookAhead", flightLookAhead);
    v.Field("flightBlendTime", flightBlendTime);
    v.Field("causeViewTime", causeViewTime);
    v.Field("causeViewMargin", causeViewMargin);
    if (!v.IsReading()) return;
    // Past these the camera would leave the level behind or never arrive.
    auto limit = [&v](const char* name, float value, float lo, float hi) {
      if (!(value >= lo && value <= hi))
        v.ReportError(name, "must be from " + std::to_string(static_cast<int>(lo)) + " to " +
                                std::to_string(static_cast<int>(hi)));
    };
    limit("flightViewWidth", flightViewWidth, 0, 100);
    limit("flightLookAhead", flightLookAhead, -20, 20);
    limit("flightBlendTime", flightBlendTime, 0, 10);
    limit("causeViewTime", causeViewTime, 0, 10);
    limit("causeViewMargin", causeViewMargin, 0, 20);
  }
};

struct BGControllerSettings {
  float speedPerPlayerMovement = 3;
  void Visit(engine::FieldVisitor& v) { v.Field("speedPerPlayerMovement", speedPerPlayerMovement); }
};

struct PlayerSettings {
  float damagePerSecond = 3;
  float energyDecreasingSpeed = 0.5f;
  // PlayerAccount::Build passes this on as the default of the stored value of the same name, so
  // code that wants the player's own setting asks the account and not this field.
  float joystickDistanceToShootThreshold = 0.1f;
  float bossKillPlayerDelayOnZeroEnergy = 1;
  void Visit(engine::FieldVisitor& v) {
    v.Field("damagePerSecond", damagePerSecond);
    v.Field("energyDecreasingSpeed", energyDecreasingSpeed);
    v.Field("joystickDistanceToShootThreshold", joystickDistanceToShootThreshold);
    v.Field("bossKillPlayerDelayOnZeroEnergy", bossKillPlayerDelayOnZeroEnergy);
  }
};

struct PlayerControllerSettings {
  float speed = 20;
  float speedInAir = 8;
  float gravityMult = 10;
  float jumpDuration = 1;
  float jumpHeight = 1;
  float jumpLength = 3;
  // Three keys: 0 at the start, 1 at the halfway point 0.5 and 0 again at 1, so the curve begins
  // and ends at the same value.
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

struct PlayerRagdollSettings {
  float delayBeforeDeath = 0.02f;
  float deadRagdollForce = 20;
  void Visit(engine::FieldVisitor& v) {
    v.Field("delayBeforeDeath", delayBeforeDeath);
    v.Field("deadRagdollForce", deadRagdollForce);
  }
};

struct PlayerAnimationSettings {
  bool enableFallingAnim = true;
  float shootingBlendMult = 4;
  float flyingBlendMult = 3;
  float flyingChangingSpeed = 2.5f;
  float defaultTransitionTime = 0.25f;
  float shootingTransitionTime = 0.1f;
  PlayerRagdollSettings ragdollSettings;
  engine::Vector2 winFlyingBlendValues{1, 0};
  void Visit(engine::FieldVisitor& v) {
    v.Field("enableFallingAnim", enableFallingAnim);
    v.Field("shootingBlendMult", shootingBlendMult);
    v.Field("flyingBlendMult", flyingBlendMult);
    v.Field("flyingChangingSpeed", flyingChangingSpeed);
    v.Field("defaultTransitionTime", defaultTransitionTime);
    v.Field("shootingTransitionTime", shootingTransitionTime);
    // Passed as one nested record, so its two fields belong to ragdollSettings and do not stand
    // beside the animation fields.
    v.Field("ragdollSettings", ragdollSettings);
    v.Field("winFlyingBlendValues", winFlyingBlendValues);
  }
};

struct DamageObjectFlashSettings {
  // By default the duration is half the period: 0.05 of 0.1.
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
    // The base part needs this explicit call, since this Visit hides the inherited one; without it
    // HP would be left out.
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

// Adds nothing, so the inherited Visit serves it; a field added here needs a Visit of its own that
// calls the base first, as in BossSettings.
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

// Holds the same HP field as DamageObjectSettings but does not derive from it, so it cannot be
// passed where that base is expected.
struct BlockSettings {
  float HP = 0;
  void Visit(engine::FieldVisitor& v) { v.Field("HP", HP); }
};

// GameConfig holds two of these, one for TNT and one for barrels, so a default changed here
// changes both.
struct ExplosiveObjectSettings : DamageObjectSettings {
  float damageAmount = 1;
  void Visit(engine::FieldVisitor& v) {
    DamageObjectSettings::Visit(v);
    v.Field("damageAmount", damageAmount);
  }
};

struct TutorialSettings {
  float delayBeforeJumpTutorial = 0.16f;
  float disableOnShootDelay = 1.2f;
  void Visit(engine::FieldVisitor& v) {
    v.Field("delayBeforeJumpTutorial", delayBeforeJumpTutorial);
    v.Field("disableOnShootDelay", disableOnShootDelay);
  }
};

}  // namespace GameSettings
