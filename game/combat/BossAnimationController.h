// The shield boss's attack cycle: once the hero is on the boss path the boss keeps his aim on him
// and cycles Blocking 0.6 s, Windup 0.2 s (the shield comes back), Aiming 0.5 s, Throw 0.16 s, then
// throws and holds 0.2 s: 1.66 s of game time a throw. When the clock runs out he throws once more.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/FieldVisitor.h"
#include "game/combat/EnemyAnimationController.h"

class Boss;
class BossShield;

class BossAnimationController : public EnemyAnimationController {
 public:
  // The names are the boss's animation states.
  enum class BossState { Blocking = 0, Windup = 1, Aiming = 2, Throw = 3 };
  static const char* StateName(BossState state);

  static constexpr float kBlockingTime = 0.6f;
  static constexpr float kWindupTime = 0.2f;
  static constexpr float kAimingTime = 0.5f;
  static constexpr float kThrowTime = 0.16f;
  static constexpr float kAfterThrowTime = 0.2f;

  engine::Ref<BossShield> bossShield;
  engine::Ref<Boss> boss;

  void OnPlayerEnterBossSpline();
  engine::Routine ProcessShooting();
  void OnKillPlayer();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Play(BossState state);
};

SKYRAIL_ENUM(BossAnimationController::BossState, Blocking, Windup, Aiming, Throw);
