/*
 * Connects taps, jumps, a boss's death, the level's end and the hero's death to one state machine.
 * After start-up, changes go through SetState, which runs the old object's Exit and the new one's
 * Enter before it stores the value and raises onState. Frames and physics steps go to the current
 * object, which may request a change itself. A jump leaves its record, path and distance in public
 * fields for the flight states to read. A loss disables the controller and frees the body, while a
 * win enters Win for good.
 */
#include "game/player/PlayerController.h"

#include "engine/camera/SmoothPath.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/data/OwnedObject.h"
#include "engine/data/RefField.h"
#include "engine/physics/RigidBody.h"
#include "engine/tween/Tween.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"
#include "game/player/CameraController.h"
#include "game/player/Health.h"
#include "game/player/PlayerStateBase.h"

using Skyrail::PlayerStateMachine::PlayerStateBase;

namespace {
std::string_view StateName(PlayerController::PlayerStates state) {
  const engine::EnumEntry* e = engine::EnumInfo<PlayerController::PlayerStates>::Table().FindValue(static_cast<int64_t>(state));
  return e ? std::string_view(e->name) : std::string_view("?");
}
}  // namespace

PlayerController::PlayerController() = default;
PlayerController::~PlayerController() = default;

void PlayerController::Visit(engine::FieldVisitor& v) {
  v.Field("player", player);
  v.Field("health", health);
  v.Field("states", states);
}

// Null when the state has no entry in the map; callers then skip the call, so a state without an
// object is legal and simply does nothing.
PlayerStateBase* PlayerController::Current() const {
  auto it = states.find(state);
  return it == states.end() ? nullptr : it->second.get();
}

void PlayerController::OnCreate() {
  stageManager_.Reset(GameManager::StageManager());
  stageEventsManager_.Reset(GameManager::StageEventsManager());
  stageProgressManager_.Reset(GameManager::StageProgressManager());
  gameConfig_ = GameManager::GameConfig();
  if (::StageManager* stage = stageManager_.Get()) {
    stage->OnTapDownEvent.AddListener(this, &PlayerController::OnTapDown);
    stage->OnTapHoldEvent.AddListener(this, &PlayerController::OnTapHold);
    stage->OnTapUpEvent.AddListener(this, &PlayerController::OnTapUp);
    stage->OnLevelEndEvent.AddListener(this, &PlayerController::OnLevelEnd);
  }
  body_.Reset(Object().GetComponent<engine::RigidBody>());
  if (::StageEventsManager* events = stageEventsManager_.Get()) events->OnJumpEvent.AddListener(this, &PlayerController::OnJump);
  // Copied before the state objects are initialised and Idle is entered, since they read Settings
  // through the controller.
  if (gameConfig_) Settings = gameConfig_->playerControllerSettings;
  for (auto& [key, object] : states)
    if (object) object->Init(*this);
  // Set directly, not through SetState: there is no earlier state to exit, and onState is not
  // raised for the first one.
  state = PlayerStates::Idle;
  if (PlayerStateBase* idle = Current()) idle->Enter(PlayerStates::None);
  if (::StageEventsManager* events = stageEventsManager_.Get())
    events->OnBossDeadEvent.AddListener(this, &PlayerController::OnBossDead);
  if (Skyrail::Gameplay::Health* h = health.Get()) h->onDeath.AddListener(this, &PlayerController::OnDeath);
}

void PlayerController::SetState(PlayerStates value) {
  // Setting the current state again does not re-enter it, and no later request gets out of Win.
  if (value == state || state == PlayerStates::Win) return;
  const PlayerStates old = state;
  // During Exit and Enter, State() still returns the old value. Enter must not request another
  // change, because the assignment further down would overwrite it; listeners of onState may, as
  // they run after it.
  if (PlayerStateBase* from = Current()) from->Exit(value);
  auto next = states.find(value);
  if (next != states.end() && next->second) next->second->Enter(old);
  // Shooting opens only when the take-off hands over to the path; coming back to Fly from Shoot or
  // a stun does not touch it here.
  if (old == PlayerStates::FlyOff && value == PlayerStates::Fly)
    if (PlayerShooting* shooter = player.Get()) shooter->SetShootability(true);
  state = value;
  engine::trace::Write("state", "PlayerController.State", engine::trace::Args().Add(StateName(value)));
  onState.Invoke(value);
}

void PlayerController::Rebind() {
  engine::Log("Rebind");
  onRebind.Invoke();
  // Enter runs again without an Exit before it, so every state's Enter has to tolerate being
  // repeated.
  if (PlayerStateBase* current = Current()) current->Enter(PlayerStates::None);
  onState.Invoke(state);
}

void PlayerController::Land() { onLand.Invoke(); }
void PlayerController::TakeOff() { onTakeOff.Invoke(); }

bool PlayerController::IsGrounded() {
  // Cleared first so that a miss leaves an empty hit instead of the last ground's normal, which
  // RunState would go on using.
  groundHit = {};
  return engine::Physics::Raycast(GetTransform().Position(), engine::Vector3::Down(), groundHit, Settings.distanceToGround,
                                  Settings.groundMask);
}

void PlayerController::OnFrame() {
  if (PlayerStateBase* current = Current()) current->Tick();
}

void PlayerController::OnPhysicsStep() {
  if (PlayerStateBase* current = Current()) current->PhysicsTick();
}

void PlayerController::OnTapDown() {
  // On a path a tap never starts a ground jump. The two checks are independent: if shooting is
  // allowed, the same tap goes on from Jump to Shoot.
  if (!OnSpline && IsGrounded()) SetState(PlayerStates::Jump);
  PlayerShooting* shooter = player.Get();
  if (shooter && shooter->CanShoot()) SetState(PlayerStates::Shoot);
}

void PlayerController::OnTapHold() {
  PlayerShooting* shooter = player.Get();
  if (shooter && shooter->CanShoot() && shooter->IsShooting()) SetState(PlayerStates::Shoot);
}

void PlayerController::OnTapUp() {
  PlayerShooting* shooter = player.Get();
  if (shooter && shooter->CanShoot() && state == PlayerStates::Shoot) SetState(PlayerStates::Fly);
}

void PlayerController::OnJump(const JumpSettings& jumpSettings) {
  CurrentJumpSetting = jumpSettings;
  OnSpline = true;
  if (::StageEventsManager* events = stageEventsManager_.Get()) events->OnJumpStartedEvent.Invoke(true);
  engine::SceneObject* pathObject = jumpSettings.path.Get();
  CurrentPath.Reset(pathObject ? pathObject->GetComponent<engine::SmoothPath>() : nullptr);
  if (!CurrentPath) engine::LogError("PlayerController: the jump record names no smooth path; the hero waits at the take-off");
  DistanceOnPath = 0;
  // Comes last because FlyOffState::Enter immediately reads the record and the path set above.
  SetState(PlayerStates::FlyOff);
}

void PlayerController::OnBossDead() {
  engine::Log("Boss Dead");
  SetState(PlayerStates::Fall);
  if (::StageEventsManager* events = stageEventsManager_.Get())
    events->OnBossDeadEvent.RemoveListener(this, &PlayerController::OnBossDead);
}

void PlayerController::OnLevelEnd(bool victory) {
  if (!victory) {
    SetEnabled(false);
    StopAllRoutines();
    ReleaseBody();
    return;
  }
  SetState(PlayerStates::Win);
  // Detached before the slide, or the camera would be carried along as part of the hero's
  // hierarchy.
  if (CameraController* camera = CameraController::Instance()) camera->GetTransform().SetParent(nullptr, true);
  engine::Transform& t = GetTransform();
  // Axis 2 is z and the target is absolute: from z 100 with moveZPos 5 he slides to 105.
  engine::Tween::MoveAxis(t, 2, t.Position().z + Settings.moveZPos, Settings.moveDuration);
  onVictoryMove.Invoke();
}

void PlayerController::ReleaseBody() {
  engine::RigidBody* body = body_.Get();
  if (!body) return;
  body->SetIsKinematic(false);
}

void PlayerController::OnDeath(float, engine::SceneObject* sender) {
  engine::Vector3 direction;
  if (sender) {
    const engine::Vector3 away = GetTransform().Position() - sender->GetTransform().Position();
    // Points from the killer to the hero. With no sender, or both at practically the same place,
    // it stays zero, so listeners must accept a zero direction.
    if (away.Magnitude() > 0.00001f) direction = away.Normalized();
  }
  if (::StageEventsManager* events = stageEventsManager_.Get()) events->OnActivatePlayerRagdollEvent.Invoke(direction);
}
