/*
 * Runs the boss's shield-throwing cycle by playing named animator states and calling the shield at
 * fixed moments between them. The stage's boss-path event starts it: the controller takes over the
 * boss's kill event, activates the shield, announces the hero to the react-zone listeners and
 * starts the routine. When the kill event fires, the cycle stops and one last throw follows. The
 * shield and the animator states are checked while the data is read, so gaps show up at load and
 * not in the fight.
 */
#include "game/combat/BossAnimationController.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/SceneObject.h"
#include "engine/data/RefField.h"
#include "game/combat/Boss.h"
#include "game/combat/BossShield.h"
#include "game/combat/Player.h"
#include "game/combat/RequiredRef.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageProgressManager.h"

// The check in Visit and the playback in Play both use these strings, so they must match the state
// names in the animator controller exactly.
const char* BossAnimationController::StateName(BossState state) {
  switch (state) {
    case BossState::Blocking: return "Blocking";
    case BossState::Windup: return "Windup";
    case BossState::Aiming: return "Aiming";
    case BossState::Throw: return "Throw";
  }
  return "Blocking";
}

namespace {
// A state found on any layer counts.
bool ControllerHasState(const engine::AnimatorController& controller, const char* name) {
  for (const engine::AnimatorLayer& layer : controller.Layers())
    for (const engine::AnimatorState& state : layer.states)
      if (state.name == name) return true;
  return false;
}
}  // namespace

void BossAnimationController::Visit(engine::FieldVisitor& v) {
  if (v.IsReading() && !bossShield && !NamesRef(v, "bossShield"))
    v.ReportError("bossShield", "a boss animation controller needs the boss's shield: an object with a BossShield");
  v.Field("bossShield", bossShield);
  v.Field("boss", boss);
  if (!v.IsReading()) return;
  // The cycle plays these states by name; a missing one would freeze the boss in his last pose.
  const engine::Animator* a = Object().GetComponent<engine::Animator>();
  if (!a || !a->Controller()) {
    v.ReportError("", "a boss animation controller needs an Animator with a controller on its object, listed before it");
    return;
  }
  for (BossState state : {BossState::Blocking, BossState::Windup, BossState::Aiming, BossState::Throw})
    if (!ControllerHasState(*a->Controller(), StateName(state)))
      v.ReportError("", std::string("the boss's animator controller '") + a->Controller()->AssetPath() + "' has no state '" +
                            StateName(state) + "'");
}

void BossAnimationController::OnCreate() {
  EnemyAnimationController::OnCreate();
  // A boss named in the data wins; otherwise the enemy is used if it is a Boss. With neither,
  // OnPlayerEnterBossSpline returns without starting the fight.
  if (!boss) boss.Reset(dynamic_cast<Boss*>(thisEnemy.Get()));
  if (::StageEventsManager* events = GameManager::StageEventsManager())
    events->OnEnterBossSplineEvent.AddListener(this, &BossAnimationController::OnPlayerEnterBossSpline);
  // The aim follows the hero whatever the cycle plays.
  alwaysTargetPlayer = true;
}

// Undoes the subscription from OnCreate, so the stage's event keeps no listener on a destroyed
// controller.
void BossAnimationController::OnDestroy() {
  if (::StageEventsManager* events = GameManager::StageEventsManager())
    events->OnEnterBossSplineEvent.RemoveListener(this, &BossAnimationController::OnPlayerEnterBossSpline);
}

void BossAnimationController::Play(BossState state) { UpdateEnemyState(StateName(state)); }

void BossAnimationController::OnPlayerEnterBossSpline() {
  Boss* b = boss.Get();
  if (!b) return;
  // The clock's kill is this controller's throw alone.
  b->OnKillPlayerEvent.RemoveAllListeners();
  // Added after the clearing, which would otherwise remove it too. Anything else that must hear
  // the kill has to subscribe later than this.
  b->OnKillPlayerEvent.AddListener(this, &BossAnimationController::OnKillPlayer);
  if (BossShield* shield = bossShield.Get()) shield->ActivateShield();
  engine::Transform* hips = nullptr;
  if (::StageProgressManager* progress = GameManager::StageProgressManager())
    if (auto* player = dynamic_cast<::Player*>(progress->Player())) hips = player->HipsTransform.Get();
  // Sent even when no hips were found, so listeners must accept a null transform.
  b->OnPlayerEnterReactZoneEvent.Invoke(hips);
  StartRoutine(ProcessShooting());
}

engine::Routine BossAnimationController::ProcessShooting() {
  // Tested once per cycle: clearing the flag lets the current throw finish first.
  while (alwaysTargetPlayer) {
    Play(BossState::Blocking);
    co_await engine::Seconds{kBlockingTime};
    // The first pass gets here before any throw, so ReturnShield is also called on a shield that
    // has not left.
    if (BossShield* shield = bossShield.Get()) shield->ReturnShield();
    Play(BossState::Windup);
    co_await engine::Seconds{kWindupTime};
    Play(BossState::Aiming);
    co_await engine::Seconds{kAimingTime};
    Play(BossState::Throw);
    co_await engine::Seconds{kThrowTime};
    // The shield leaves 0.6 + 0.2 + 0.5 + 0.16 = 1.46 s after the cycle began.
    if (BossShield* shield = bossShield.Get()) shield->ThrowShield();
    co_await engine::Seconds{kAfterThrowTime};
  }
}

void BossAnimationController::OnKillPlayer() {
  // A cycle left running would play its next state over the last throw and call the shield back.
  StopAllRoutines();
  Play(BossState::Throw);
  // The delayed call holds a Ref, so a shield destroyed within the 0.16 s is skipped.
  if (BossShield* shield = bossShield.Get())
    Extensions::Invoke(*shield, kThrowTime, [ref = engine::Ref<BossShield>(shield)] {
      if (BossShield* s = ref.Get()) s->ThrowShield();
    });
}
