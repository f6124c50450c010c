// The hero's look block of the game configuration (game/presentation's animation controller and
// ragdoll).
#pragma once

#include "engine/core/FieldVisitor.h"
#include "engine/core/Vector2.h"

namespace GameSettings {

struct PlayerRagdollSettings {
  float delayBeforeDeath = 0.02f;
  float deadRagdollForce = 20;
  void Visit(engine::FieldVisitor& v) {
    v.Field("delayBeforeDeath", delayBeforeDeath);
    v.Field("deadRagdollForce", deadRagdollForce);
  }
};

// The strings in Visit are the keys of the configuration: a member can be renamed freely, but a
// changed string no longer matches existing data. A new field needs both a member with a default
// and a line in Visit.
struct PlayerAnimationSettings {
  bool enableFallingAnim = true;
  float shootingBlendMult = 4;
  float flyingBlendMult = 3;
  float flyingChangingSpeed = 2.5f;
  float defaultTransitionTime = 0.25f;
  float shootingTransitionTime = 0.1f;
  // A nested block, visited under its own key, so its two fields do not mix with the names here.
  PlayerRagdollSettings ragdollSettings;
  engine::Vector2 winFlyingBlendValues{1, 0};
  void Visit(engine::FieldVisitor& v) {
    v.Field("enableFallingAnim", enableFallingAnim);
    v.Field("shootingBlendMult", shootingBlendMult);
    v.Field("flyingBlendMult", flyingBlendMult);
    v.Field("flyingChangingSpeed", flyingChangingSpeed);
    v.Field("defaultTransitionTime", defaultTransitionTime);
    v.Field("shootingTransitionTime", shootingTransitionTime);
    v.Field("ragdollSettings", ragdollSettings);
    v.Field("winFlyingBlendValues", winFlyingBlendValues);
  }
};

}  // namespace GameSettings
