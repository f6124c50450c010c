// The phase boss's tuning: his clock, hit points, phase lengths and the animator names he drives.
// The five names are hashed once, when the asset is read. Every field must be given and every
// number finite and in range: a slip is a load error naming the field, not a boss who never opens.
#pragma once

#include <string>

#include "engine/data/Asset.h"

namespace engine {
class FieldVisitor;
}

class BossSettings : public engine::Asset {
 public:
  // Kept in the asset for the designers; the phase boss does not read it.
  float delayBeforeReactingToPlayer = 1;
  float timeToKillPlayer = 10;
  std::string IdleState = "Idle";
  std::string AimState = "Aim";
  std::string ReflectState = "Reflect";
  std::string HorizontalParameter = "Horizontal";
  // The key's spelling is the data's.
  std::string VerticlaParameter = "Vertical";
  float CrossFade = 0.125f;
  float MaxHealth = 100;
  float FirstPhaseTime = 1.5f;
  float SecondPhaseTime = 1.5f;
  // Kept in the asset; the bounced beam's damage is the shield's own.
  float ReflectedDamage = 34;

  int IdleId() const { return idleId_; }
  int AimId() const { return aimId_; }
  int ReflectId() const { return reflectId_; }
  int HorizontalId() const { return horizontalId_; }
  int VerticalId() const { return verticalId_; }

  // Limits of the numbers (seconds and hit points).
  static constexpr float kMaxSeconds = 600;
  static constexpr float kMaxHealth = 1e6f;

  void ComputeIds();
  void Visit(engine::FieldVisitor& v);

 private:
  int idleId_ = 0, aimId_ = 0, reflectId_ = 0, horizontalId_ = 0, verticalId_ = 0;
};
