/*
 * Moves the hero in each state. Running and falling set the body's velocity in the physics step,
 * while Fly makes the body kinematic and places the transform every frame from the distance
 * travelled. A jump record leads through FlyOff, which brings him to the path's start, to Fly,
 * then at an ordinary path's end to Fall, Land and Run. FlyOff and Land wait for the controller's
 * onTakeOff and onLand, each through a listener dropped on its first call. The flight data lives
 * on the controller, so it survives a change to Shoot or Stun and back.
 */
#include "game/player/PlayerStates.h"

#include <algorithm>
#include <limits>

#include "engine/camera/SmoothPath.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"

namespace Skyrail::PlayerStateMachine {

namespace {
constexpr float kMinStep = 0.00001f;

engine::Vector3 UnitOrZero(engine::Vector3 v) {
  const float length = v.Magnitude();
  return length > kMinStep ? v * (1.0f / length) : engine::Vector3{};
}
}  // namespace

engine::Transform& PlayerStateBase::Transform() const { return controller_->GetTransform(); }
engine::RigidBody* PlayerStateBase::RigidBody() const { return controller_->RigidBody(); }

// ---- Run ----

void RunState::Enter(PlayerStates) {
  // FlyOff switches gravity off at take-off; this is where it comes back on.
  if (engine::RigidBody* body = RigidBody()) body->SetUseGravity(true);
}

void RunState::PhysicsTick() {
  ::PlayerController& c = *PlayerController();
  // Called for its side effect: it refreshes the ground hit whose normal is read below.
  c.IsGrounded();
  engine::Vector3 direction = Transform().Forward();
  const engine::Vector3 normal = c.GroundHit().normal;
  // Tilts the direction along the slope; a zero normal means no ground was hit and the plain
  // forward stands. Scaling to unit length afterwards keeps full speed on slopes: on 30 degrees
  // the projection is only 0.87 long.
  if (normal.SqrMagnitude() >= std::numeric_limits<float>::min()) direction = engine::Vector3::ProjectOnPlane(direction, normal);
  if (engine::RigidBody* body = RigidBody()) body->SetVelocity(UnitOrZero(direction) * Settings().speed);
}

// ---- Jump ----

void JumpState::Enter(PlayerStates) {
  jumpStart = Transform().Position();
  jumpTime = 0;
  // With a zero duration PhysicsTick leaves the state before this quotient is used.
  oneDiv = 1.0f / Settings().jumpDuration;
}

void JumpState::PhysicsTick() {
  const auto& s = Settings();
  if (jumpTime >= s.jumpDuration) {
    ChangeTo(PlayerController()->IsGrounded() ? PlayerStates::Run : PlayerStates::Fall);
    return;
  }
  // The pose is computed from the start point, not accumulated: 0.25 s into a 0.5 s jump, u is
  // 0.5, so he is half of jumpLength along world forward, at the curve's height for 0.5.
  const float u = oneDiv * jumpTime;
  const engine::Vector3 target =
      jumpStart + engine::Vector3::Up() * (s.jumpCurve.Evaluate(u) * s.jumpHeight) + engine::Vector3::Forward() * (u * s.jumpLength);
  if (engine::RigidBody* body = RigidBody()) body->MovePosition(target);
  jumpTime += engine::Time::FixedDeltaTime();
}

// ---- FlyOff ----

void FlyOffState::Enter(PlayerStates) {
  ::PlayerController& c = *PlayerController();
  if (c.CurrentJumpSetting.isBossSpline)
    if (::StageEventsManager* events = c.StageEventsManager()) events->OnEnterBossSplineEvent.Invoke();
  engine::SmoothPath* path = c.CurrentPath.Get();
  pathStartPos = path ? path->EvaluatePosition(0, engine::PathUnits::PathUnits) : Transform().Position();
  active = false;
  thisSpeed = c.CurrentJumpSetting.speedOnPath;
  // Enter can run again before the event has come, as in Rebind; the check keeps a second listener
  // from being added.
  if (takeOffListener_ == 0) takeOffListener_ = c.onTakeOff.AddListener([this] { OnTakeOff(); });
  // Holds the hero still until the take-off event arrives.
  if (engine::RigidBody* body = RigidBody()) body->SetIsKinematic(true);
}

void FlyOffState::OnTakeOff() {
  ::PlayerController& c = *PlayerController();
  c.onTakeOff.RemoveListener(takeOffListener_);
  takeOffListener_ = 0;
  active = true;
  ReleaseBody();
  if (engine::RigidBody* body = RigidBody()) body->SetUseGravity(false);
}

void FlyOffState::PhysicsTick() {
  if (!active) return;
  ::PlayerController& c = *PlayerController();
  engine::RigidBody* body = RigidBody();
  const engine::Vector3 position = Transform().Position();
  // The goal takes the hero's own x, so he closes in on the path only in height and along z.
  pathStartPos.x = position.x;
  const float d = engine::Vector3::Distance(position, pathStartPos);
  // The share of the remaining distance covered in this step: at speed 10 and a 0.02 s step, 1 m
  // left gives 0.2, while 0.1 m left gives 2 and counts as arrived. Zero distance also counts as
  // arrived and avoids the division.
  const float t = d > 0 ? thisSpeed * engine::Time::FixedDeltaTime() / d : 1.0f;
  if (t >= 1) {
    if (body) body->MovePosition(pathStartPos);
    // The body's pose is written back after the step; the path step of the next frame starts here.
    c.CurrentPosition = pathStartPos;
    ChangeTo(PlayerStates::Fly);
    return;
  }
  c.PrevPosition = position;
  c.CurrentPosition = engine::Vector3::Lerp(position, pathStartPos, t);
  c.FlyDirection = UnitOrZero(c.CurrentPosition - c.PrevPosition);
  if (body) body->MovePosition(c.CurrentPosition);
}

void FlyOffState::Exit(PlayerStates) {}

// ---- Fly and Shoot ----

void FlyState::Enter(PlayerStates from) {
  // Fly and Shoot share one kinematic stretch: neither sets nor releases the body when changing to
  // the other, so physics cannot pull the hero off the path between shots.
  if (from != PlayerStates::Shoot)
    if (engine::RigidBody* body = RigidBody()) body->SetIsKinematic(true);
}

void FlyState::Exit(PlayerStates to) {
  if (to != PlayerStates::Shoot) ReleaseBody();
}

void ShootState::Enter(PlayerStates from) {
  if (from != PlayerStates::Fly)
    if (engine::RigidBody* body = RigidBody()) body->SetIsKinematic(true);
}

void ShootState::Exit(PlayerStates to) {
  if (to != PlayerStates::Fly) ReleaseBody();
}

void FlyState::Tick() { FollowPath(); }

void FlyState::FollowPath() const {
  ::PlayerController& c = *PlayerController();
  engine::SmoothPath* path = c.CurrentPath.Get();
  if (!path) return;
  const JumpSettings& record = c.CurrentJumpSetting;
  const float length = path->Length();
  // Tested before advancing, so the hero spends a frame exactly on the end point: at 49.9 of 50 a
  // step of 0.2 is clamped to 50, and the next call ends the flight. A boss path never ends here.
  if (!record.isBossSpline && c.DistanceOnPath >= length) {
    engine::Vector3 position = Transform().Position();
    position.x = 0;
    Transform().SetPosition(position);
    if (!record.isFinishSpline) {
      c.OnSpline = false;
      if (::StageEventsManager* events = c.StageEventsManager()) events->OnJumpStartedEvent.Invoke(false);
      ReleaseBody();
    } else if (::StageManager* stage = c.StageManager()) {
      stage->WinGame();
    }
    // If winning has already put the controller into Win, SetState ignores this.
    ChangeTo(PlayerStates::Fall);
    return;
  }
  if (c.InterruptMovingOnSpline()) {
    // The request is used up here, so it ends one flight only.
    c.SetInterruptMovingOnSpline(false);
    ChangeTo(PlayerStates::Fall);
    return;
  }
  c.DistanceOnPath += record.speedOnPath * engine::Time::DeltaTime();
  if (c.DistanceOnPath > length && !record.isBossSpline) c.DistanceOnPath = length;
  // On the first flight frame this is the path start that FlyOff stored, which gives FlyDirection
  // a sound origin.
  c.PrevPosition = c.CurrentPosition;
  engine::Vector3 point = path->EvaluatePosition(c.DistanceOnPath, engine::PathUnits::Distance);
  point.x = 0;
  Transform().SetPosition(point);
  c.CurrentPosition = point;
  c.FlyDirection = UnitOrZero(c.CurrentPosition - c.PrevPosition);
}

// ---- Fall and Land ----

void FallState::PhysicsTick() {
  ::PlayerController& c = *PlayerController();
  const bool grounded = c.IsGrounded();
  const auto& s = Settings();
  // Built afresh each step, so gravity times gravityMult acts as a constant falling speed and does
  // not accumulate.
  engine::Vector3 velocity =
      Transform().Forward() * (grounded ? s.speed : s.speedInAir) + engine::Physics::Gravity() * s.gravityMult;
  // The fall is fast: a step can drop further than the probe reaches, and a step that ends deep in
  // the ground lets the solver push the hero out below it. So a step that would pass the ground ends on it.
  const float step = engine::Time::FixedDeltaTime();
  // At 20 m/s down and a 0.02 s step the drop is 0.4 m; with ground 0.1 m below, the speed is cut
  // to 5 m/s so the step ends on it.
  const float drop = -velocity.y * step;
  engine::RaycastHit below;
  if (drop > 0 && step > 0 &&
      engine::Physics::Raycast(Transform().Position(), engine::Vector3::Down(), below, std::max(drop, s.distanceToGround),
                               s.groundMask) &&
      below.distance < drop)
    velocity.y = -below.distance / step;
  if (engine::RigidBody* body = RigidBody()) body->SetVelocity(velocity);
  // Probed before this step's motion, so a step cut short from beyond the probe's reach turns to
  // Land on the next one at the earliest.
  if (grounded) ChangeTo(PlayerStates::Land);
}

void LandState::Enter(PlayerStates) {
  if (landListener_ == 0) landListener_ = PlayerController()->onLand.AddListener([this] { OnLand(); });
}

void LandState::OnLand() {
  PlayerController()->onLand.RemoveListener(landListener_);
  landListener_ = 0;
  ChangeTo(PlayerStates::Run);
}

void LandState::Exit(PlayerStates) {}

}  // namespace Skyrail::PlayerStateMachine

namespace Skyrail::Gameplay::PlayerStateMachine {

void StunState::Visit(engine::FieldVisitor& v) {
  v.Field("duration", duration);
  v.Field("particleSystem", particleSystem);
}

void StunState::Enter(PlayerStates previous) {
  ::PlayerController& c = *PlayerController();
  if (engine::ParticleSystem* particles = particleSystem.Get()) particles->Play(true);
  PlayerShooting* shooter = c.Player();
  // Read before shooting is forbidden, so that Exit can restore what held before the stun.
  couldShoot = shooter && shooter->CanShoot();
  if (shooter) shooter->SetShootability(false);
  time = 0;
  from = previous;
  engine::RigidBody* body = RigidBody();
  // The previous state's Exit has already run, so a stun in flight finds the body released,
  // freezes it itself and hands it back in Exit; Fly's Enter then makes it kinematic again.
  wasKinematic = body && body->IsKinematic();
  if (body && !wasKinematic) body->SetIsKinematic(true);
}

void StunState::Tick() {
  if (time >= duration) {
    // The interrupted state is entered anew, not resumed: a stunned jump starts a fresh arc from
    // where he stands, whereas a flight goes on from its stored distance.
    ChangeTo(from);
    return;
  }
  time += engine::Time::DeltaTime();
}

void StunState::Exit(PlayerStates) {
  if (engine::ParticleSystem* particles = particleSystem.Get()) particles->Stop(true);
  if (PlayerShooting* shooter = PlayerController()->Player()) shooter->SetShootability(couldShoot);
  if (!wasKinematic) ReleaseBody();
}

}  // namespace Skyrail::Gameplay::PlayerStateMachine
