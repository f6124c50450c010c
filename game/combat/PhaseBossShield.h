// The phase boss's shield: it takes the laser while he is closed and bounces it. The bounced beam
// shows only while the hero's laser keeps hitting the shield; if it finds the hero it hurts and
// stuns him and opens the boss, and lingers a moment in real time. Burning its own hit points
// away destroys it and leaves the boss open for the rest of the fight.
#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/combat/DamageObject.h"
#include "game/combat/IReflectable.h"

class LineController;
class PhaseBoss;

namespace Skyrail::Gameplay {

class PhaseBossShield : public DamageObject, public TembroLib::IReflectable {
 public:
  // Limits of the numbers: a beam's reach, hit points and damage, seconds.
  static constexpr float kMaxLength = 1000;
  static constexpr float kMaxHealth = 1e6f;
  static constexpr float kMaxSeconds = 60;

  engine::Event<> onShieldDestroy{"PhaseBossShield.onShieldDestroy"};
  engine::Ref<engine::SceneObject> laserAnchor;
  std::vector<engine::Ref<LineController>> lasers;
  float maxLength = 10;
  float damage = 34;
  engine::Ref<::PhaseBoss> phaseBoss;
  float maxHealth = 100;
  float onHitFadeTime = 0.0625f;
  engine::RoutineHandle fade;

  bool IsReflecting() const { return isReflecting_; }
  bool LaserOn() const { return laserOn_; }

  void Reflect(engine::Vector3 point, engine::Vector3 normal, engine::Vector3 direction) override;
  void DestroyThis() override;
  engine::Routine DelayedDisableLaser(float delay);

  void Visit(engine::FieldVisitor& v) override;
  void OnPhysicsStep() override;

 protected:
  const char* ClassName() const override { return "PhaseBossShield"; }
  void OnCreateDamageObject() override;

 private:
  enum class Outcome { Miss, Blocked, Hit };
  void EnableLines(bool on);
  void SetLengths(float length, bool withFade);
  void TraceReflect(Outcome outcome, float length);
  void TraceOff(const char* why);

  bool isReflecting_ = false;
  bool laserOn_ = false;
  // What the last trace line said, so a held beam is traced when it changes, not every step.
  Outcome traced_ = Outcome::Miss;
};

}  // namespace Skyrail::Gameplay
