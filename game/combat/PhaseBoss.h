// The phase boss: on the boss path he alternates an open phase (Aim: his body takes the laser)
// and a closed one (Reflect: his shield takes it and bounces it back). Losing the shield leaves him
// open (Idle) for the rest of the fight. A clock runs from the boss path's start: if he still
// lives when it runs out, the level fails. He takes no slow-motion lock.
#pragma once

#include <functional>

#include "engine/core/Event.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Ref.h"
#include "game/combat/BossSettings.h"
#include "game/combat/Enemy.h"

namespace engine {
class Animator;
class Collider;
}  // namespace engine
class StageEventsManager;
namespace Skyrail::Gameplay {
class PhaseBossShield;
}

class PhaseBoss : public Enemy {
 public:
  enum class BossPhase { None = 0, Aim = 1, Reflect = 2, Idle = 3 };

  engine::Event<BossPhase> onPhase{"PhaseBoss.onPhase"};
  engine::Ref<::StageEventsManager> stageEventsManager;
  engine::Ref<BossSettings> settings;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Collider> bossCollider;
  engine::Ref<engine::Collider> shieldCollider;

  BossPhase Phase() const { return phase_; }
  // A new value runs the phase handler and raises onPhase; the current one changes nothing.
  void SetPhase(BossPhase value);
  float PhaseTime() const { return time_; }
  bool ClockRunning() const { return IsRunning(clock_); }

  void OnEnterBossSpline();
  void ReactToPlayer() { SetPhase(BossPhase::Aim); }
  engine::Routine Delay(float time, std::function<void()> callback);
  void KillPlayer() override;
  void DestroyThis() override;

  void NoneUpdate() {}
  void AimPhaseUpdate();
  void ReflectPhaseUpdate();
  void IdlePhaseUpdate();

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnFrame() override;

 protected:
  const char* ClassName() const override { return "PhaseBoss"; }

 private:
  void InternalPhaseHandler();
  void AimParameters(float damping);
  void CheckAnimator(engine::FieldVisitor& v);
  void TraceClock(const char* what) const;

  // The shield collider's reference read again as the shield, so an object without one is a
  // load error.
  engine::Ref<Skyrail::Gameplay::PhaseBossShield> shieldCheck_;
  BossPhase phase_ = BossPhase::None;
  float time_ = 0;
  engine::RoutineHandle clock_;
  // Several physics steps may hurt him in the frame he dies; he dies once.
  bool destroyed_ = false;
};

SKYRAIL_ENUM(PhaseBoss::BossPhase, None, Aim, Reflect, Idle);
