/*
 * Runs a boss fight as a small state machine driven by a timer. Entering the boss path starts both
 * the Aim phase and a countdown that fails the game when it runs out. OnFrame then alternates Aim
 * and Reflect, which swap the body's collider for the shield's, until the boss dies or loses his
 * target. SetPhase makes every change after the first frame, so the animation, the colliders and
 * the phase event stay in step. Destroying the boss announces his death and takes the countdown
 * with him.
 */
#include "game/combat/PhaseBoss.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/RefField.h"
#include "engine/physics/Collider.h"
#include "game/combat/PhaseBossShield.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"

namespace {

// A fresh read must name the reference; an instance's override finds it set by its template.
void RequireRef(engine::FieldVisitor& v, std::string_view name, bool alreadySet, std::string_view reason) {
  if (!v.IsReading() || alreadySet) return;
  std::string ref;
  std::string asset;
  std::string component;
  // Looks at the field's raw strings, not the resolved pointer. Either a ref or an asset is
  // enough; a component name alone, or a field left out, is reported.
  if (v.BeginObject(name)) {
    v.VisitString("ref", ref);
    v.VisitString("asset", asset);
    v.VisitString("component", component);
    v.EndObject();
  }
  if (ref.empty() && asset.empty()) v.ReportError(name, reason);
}

}  // namespace

void PhaseBoss::Visit(engine::FieldVisitor& v) {
  // Not the enemy's own listing: the boss path, not a react zone, starts his fight.
  DamageObject::Visit(v);
  // Asked before the field is read, so the pointer still tells what was set earlier, not what this
  // read brings.
  RequireRef(v, "settings", settings.Get() != nullptr, "a phase boss needs his BossSettings asset");
  v.Field("settings", settings);
  RequireRef(v, "animator", animator.Get() != nullptr, "a phase boss needs his animator");
  v.Field("animator", animator);
  RequireRef(v, "bossCollider", bossCollider.Get() != nullptr, "a phase boss needs his body's collider");
  v.Field("bossCollider", bossCollider);
  RequireRef(v, "shieldCollider", shieldCollider.Get() != nullptr,
             "a phase boss needs his shield's collider (the object with the PhaseBossShield)");
  v.Field("shieldCollider", shieldCollider);
  if (v.IsReading()) v.Field("shieldCollider", shieldCheck_);
  // Comes last because it compares the names in the settings read above with the animator's
  // controller.
  CheckAnimator(v);
}

// The states and parameters the settings name must be in the controller of the Animator that the
// boss object lists before him; otherwise every phase change would be a silent no-op.
void PhaseBoss::CheckAnimator(engine::FieldVisitor& v) {
  if (!v.IsReading()) return;
  const BossSettings* s = settings.Get();
  const engine::Animator* a = Object().GetComponent<engine::Animator>();
  if (!a) {
    v.ReportError("animator", "a phase boss needs an Animator on his object, listed before him");
    return;
  }
  const engine::AnimatorController* controller = a->Controller();
  if (!controller) {
    v.ReportError("animator", "the phase boss's Animator has no controller");
    return;
  }
  if (!s) return;
  // A state counts as present if any layer of the controller has it.
  auto hasState = [&](const std::string& name) {
    return std::any_of(controller->Layers().begin(), controller->Layers().end(), [&](const engine::AnimatorLayer& l) {
      return std::any_of(l.states.begin(), l.states.end(), [&](const engine::AnimatorState& st) { return st.name == name; });
    });
  };
  auto hasParameter = [&](const std::string& name) {
    return std::any_of(controller->Parameters().begin(), controller->Parameters().end(),
                       [&](const engine::AnimatorParameter& p) { return p.name == name; });
  };
  const std::string where = " in '" + controller->AssetPath() + "'";
  for (const std::string* state : {&s->IdleState, &s->AimState, &s->ReflectState})
    if (!hasState(*state)) v.ReportError("animator", "no animator state '" + *state + "'" + where);
  for (const std::string* parameter : {&s->HorizontalParameter, &s->VerticlaParameter})
    if (!hasParameter(*parameter)) v.ReportError("animator", "no animator parameter '" + *parameter + "'" + where);
}

void PhaseBoss::OnFirstFrame() {
  stageEventsManager.Reset(GameManager::StageEventsManager());
  if (::StageEventsManager* events = stageEventsManager.Get())
    events->OnEnterBossSplineEvent.AddListener(this, &PhaseBoss::OnEnterBossSpline);
  const BossSettings* s = settings.Get();
  // Without a settings asset, the defaults of a fresh BossSettings stand in, here and for each
  // duration below.
  SetHP(s ? s->MaxHealth : BossSettings().MaxHealth);
  // Set directly, not through SetPhase, so onPhase is not raised for the starting state; the idle
  // animation is therefore started by hand.
  phase_ = BossPhase::None;
  if (engine::Animator* a = animator.Get(); a && s) a->CrossFadeInFixedTime(s->IdleId(), s->CrossFade);
}

// Starts the fight once: it removes its own listener at the end, so a second event cannot start a
// second countdown. playerTarget has to be set by the next AimPhaseUpdate, or the boss drops back
// to None.
void PhaseBoss::OnEnterBossSpline() {
  SetPhase(BossPhase::Aim);
  const BossSettings* s = settings.Get();
  const float seconds = s ? s->timeToKillPlayer : BossSettings().timeToKillPlayer;
  // The handle is kept so that DestroyThis can tell whether the countdown was still running.
  clock_ = StartRoutine(Delay(seconds, [this] { KillPlayer(); }));
  TraceClock("PhaseBoss.ClockStart");
  engine::Transform* hips = nullptr;
  if (::StageProgressManager* progress = GameManager::StageProgressManager())
    if (auto* player = dynamic_cast<::Player*>(progress->Player())) hips = player->HipsTransform.Get();
  // Raised even when no player was found, so listeners must accept null hips.
  OnPlayerEnterReactZoneEvent.Invoke(hips);
  if (::StageEventsManager* events = stageEventsManager.Get())
    events->OnEnterBossSplineEvent.RemoveListener(this, &PhaseBoss::OnEnterBossSpline);
}

// The callback is taken by value because a coroutine keeps its parameters in its own frame; a
// reference to the caller's temporary would dangle after the wait.
engine::Routine PhaseBoss::Delay(float time, std::function<void()> callback) {
  co_await engine::Seconds{time};
  if (callback) callback();
}

void PhaseBoss::KillPlayer() {
  TraceClock("PhaseBoss.ClockEnd");
  Enemy::KillPlayer();
  if (::StageManager* stage = stageManager.Get()) stage->FailGame();
}

void PhaseBoss::DestroyThis() {
  if (destroyed_) return;
  // Set before the death event is raised, so a listener that calls back into DestroyThis returns
  // at once and the event goes out only once.
  destroyed_ = true;
  // His object's end stops the clock with it.
  if (IsRunning(clock_)) TraceClock("PhaseBoss.ClockEnd");
  TraceDeath();
  if (::StageEventsManager* events = stageEventsManager.Get()) events->OnBossDeadEvent.Invoke();
  engine::Destroy(Object());
}

// Setting the current phase again does nothing, so it does not restart the timer. Listeners are
// told last, when phase_, the animation and the colliders already match the new phase.
void PhaseBoss::SetPhase(BossPhase value) {
  if (value == phase_) return;
  phase_ = value;
  InternalPhaseHandler();
  onPhase.Invoke(value);
}

void PhaseBoss::InternalPhaseHandler() {
  // Aim and Reflect share this timer, so each must start from zero.
  time_ = 0;
  const BossSettings* s = settings.Get();
  engine::Animator* a = s ? animator.Get() : nullptr;
  engine::Collider* body = bossCollider.Get();
  engine::Collider* shield = shieldCollider.Get();
  switch (phase_) {
    // Leaves the colliders as the previous phase set them: after Aim the body stays hittable and
    // the shield off.
    case BossPhase::None:
      if (a) a->CrossFadeInFixedTime(s->IdleId(), s->CrossFade);
      break;
    case BossPhase::Aim:
      if (a) a->CrossFadeInFixedTime(s->AimId(), s->CrossFade);
      // Aim and Reflect enable opposite colliders, so the beam meets either the body, which can be
      // hurt, or the shield.
      if (body) body->SetEnabled(true);
      if (shield) shield->SetEnabled(false);
      break;
    case BossPhase::Reflect:
      if (a) {
        a->CrossFadeInFixedTime(s->ReflectId(), s->CrossFade);
        a->SetFloat(s->HorizontalId(), 0, 0.125f, engine::Time::DeltaTime());
        a->SetFloat(s->VerticalId(), 1, 0.125f, engine::Time::DeltaTime());
      }
      if (body) body->SetEnabled(false);
      if (shield) shield->SetEnabled(true);
      break;
    // Plays the aim animation, not the idle one. No timer ends this phase; it lasts until the
    // target is lost or SetPhase is called.
    case BossPhase::Idle:
      if (a) a->CrossFadeInFixedTime(s->AimId(), s->CrossFade);
      if (body) body->SetEnabled(true);
      break;
  }
}

void PhaseBoss::OnFrame() {
  switch (phase_) {
    case BossPhase::None: NoneUpdate(); break;
    case BossPhase::Aim: AimPhaseUpdate(); break;
    case BossPhase::Reflect: ReflectPhaseUpdate(); break;
    case BossPhase::Idle: IdlePhaseUpdate(); break;
  }
}

// Eases the two aim parameters towards 0 and 1; the damping spreads the change over several
// frames, so it has to be called each frame.
void PhaseBoss::AimParameters(float damping) {
  const BossSettings* s = settings.Get();
  engine::Animator* a = animator.Get();
  if (!s || !a) return;
  a->SetFloat(s->HorizontalId(), 0, damping, engine::Time::DeltaTime());
  a->SetFloat(s->VerticalId(), 1, damping, engine::Time::DeltaTime());
}

void PhaseBoss::AimPhaseUpdate() {
  if (!playerTarget) {
    SetPhase(BossPhase::None);
    return;
  }
  AimParameters(0.25f);
  time_ += engine::Time::DeltaTime();
  const BossSettings* s = settings.Get();
  // The limit itself does not switch. With a phase time of 3, a timer at 2.99 plus a frame of 0.02
  // gives 3.01 and starts Reflect; the extra 0.01 is dropped by the reset.
  if (time_ > (s ? s->FirstPhaseTime : BossSettings().FirstPhaseTime)) SetPhase(BossPhase::Reflect);
}

// Does not look at the target: one lost during Reflect is noticed only after the switch to Aim, on
// the following frame.
void PhaseBoss::ReflectPhaseUpdate() {
  time_ += engine::Time::DeltaTime();
  const BossSettings* s = settings.Get();
  if (time_ > (s ? s->SecondPhaseTime : BossSettings().SecondPhaseTime)) SetPhase(BossPhase::Aim);
}

void PhaseBoss::IdlePhaseUpdate() {
  if (!playerTarget) {
    SetPhase(BossPhase::None);
    return;
  }
  AimParameters(0.25f);
}

// Start and end events both carry the configured time limit, not the time that has passed.
void PhaseBoss::TraceClock(const char* what) const {
  if (!engine::trace::Enabled()) return;
  const BossSettings* s = settings.Get();
  engine::trace::Write("event", what,
                       engine::trace::Args().Add(Object().Name()).Add(s ? s->timeToKillPlayer : BossSettings().timeToKillPlayer));
}
