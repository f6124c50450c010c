/*
 * Turns the movement controller's state changes into animator cross-fades and passes signals from
 * the clips back to it. OnCreate subscribes to onState and onRebind; a state event looks up a clip
 * hash in the setting asset and fades to it, while OnFrame separately feeds the aim and flight
 * blends. In the other direction, Land and TakeOff raise the controller's own events, and
 * OnAnimatorMove adds clip movement to its transform.
 */
#include "game/presentation/PlayerAnimation.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "engine/physics/RigidBody.h"
#include "game/core/StageProgressManager.h"

namespace Skyrail::Gameplay {

using States = ::PlayerController::PlayerStates;

void PlayerAnimation::Visit(engine::FieldVisitor& v) {
  v.Field("animator", animator);
  v.Field("setting", setting);
  v.Field("playerController", playerController);
}

void PlayerAnimation::OnCreate() {
  if (::PlayerController* c = playerController.Get()) {
    c->onState.AddListener(this, &PlayerAnimation::PlayerControllerStateHandler);
    c->onRebind.AddListener(this, &PlayerAnimation::RebindHandler);
  }
}

void PlayerAnimation::CrossFade(int id, float seconds) {
  engine::Animator* a = animator.Get();
  if (!a) return;
  a->CrossFadeInFixedTime(id, seconds, -1, 0);
  TraceState(*a);
}

void PlayerAnimation::TraceState(const engine::Animator& a) const {
  if (engine::trace::Enabled())
    engine::trace::Write("state", "PlayerAnimation.State", engine::trace::Args().Add(a.GetCurrentAnimatorStateInfo(0).name));
}

// Returns 0 for an empty list, which the callers read as no clip. Otherwise the index is used
// unchecked, so the draw has to stay below the size: three entries allow 0, 1 or 2.
int PlayerAnimation::PickRandom(const std::vector<PlayerAnimationSetting::AnimationData>& list) const {
  if (list.empty()) return 0;
  int i = engine::Random::Default().NextRange(0, static_cast<int>(list.size()));
  return list[static_cast<size_t>(i)].id;
}

void PlayerAnimation::PlayerControllerStateHandler(States state) {
  const PlayerAnimationSetting* s = setting.Get();
  engine::Animator* a = animator.Get();
  if (!s || !a) return;
  const float fade = s->CrossFadeTime();
  switch (state) {
    case States::Run: CrossFade(s->RunId(), fade); break;
    case States::Fly: CrossFade(s->FlyId(), fade); break;
    case States::Shoot: CrossFade(s->ShootId(), s->ShootCrossFadeTime()); break;
    case States::Fall: CrossFade(s->FallId(), fade); break;
    case States::Jump: CrossFade(s->JumpId(), fade); break;
    case States::Stun: CrossFade(s->DizzyId(), fade); break;
    case States::Land:
      if (int id = PickRandom(s->LandStates())) CrossFade(id, fade);
      break;
    case States::FlyOff:
      if (int id = PickRandom(s->TakeOffStates())) CrossFade(id, fade);
      break;
    case States::Idle:
      // Idle cuts in with no fade and bypasses CrossFade, so it has to write its trace itself.
      a->Play(s->IdleId());
      TraceState(*a);
      break;
    // These keep whatever clip is playing.
    case States::None:
    case States::Win: break;
  }
}

void PlayerAnimation::OnFrame() {
  ::PlayerController* c = playerController.Get();
  engine::Animator* a = animator.Get();
  const PlayerAnimationSetting* s = setting.Get();
  if (!c || !a || !s) return;
  const float dt = engine::Time::DeltaTime();
  engine::Vector2 joystick;
  // Normalising drops how far the stick is pushed and keeps its direction: (3, 4) becomes (0.6,
  // 0.8).
  if (const ::StageProgressManager* progress = c->StageProgressManager())
    joystick = progress->joystickDirection().Normalized();
  a->SetFloat(s->ShootVerticalId(), joystick.y, s->ShootDampTime(), dt);
  a->SetFloat(s->ShootHorizontalId(), joystick.x, s->ShootDampTime(), dt);
  a->SetFloat(s->FlyVerticalId(), c->FlyDirection.y, s->FlyDampTime(), dt);
  // The flight's horizontal blend comes from z, not x.
  a->SetFloat(s->FlyHorizontalId(), c->FlyDirection.z, s->FlyDampTime(), dt);
}

void PlayerAnimation::OnAnimatorMove() {
  ::PlayerController* c = playerController.Get();
  engine::Animator* a = animator.Get();
  if (!c || !a) return;
  const engine::RigidBody* body = c->RigidBody();
  // A body that is not kinematic is moved by physics, so the clip's offset must not be added on
  // top.
  if (!body || !body->IsKinematic()) return;
  if (c->State() == States::Fly || c->State() == States::Shoot) return;
  engine::Transform& t = c->GetTransform();
  t.SetPosition(t.Position() + a->DeltaPosition());
}

void PlayerAnimation::Rebind() {
  if (engine::Animator* a = animator.Get()) a->Rebind();
}

void PlayerAnimation::RebindHandler() {
  Rebind();
  // The rebind event carries no state, so Run is asked for directly, whatever state the controller
  // is in.
  PlayerControllerStateHandler(States::Run);
}

void PlayerAnimation::Land() {
  if (::PlayerController* c = playerController.Get()) c->onLand.Invoke();
}

void PlayerAnimation::TakeOff() {
  ::PlayerController* c = playerController.Get();
  if (!c) return;
  // Raised before the fade, so that Fly is the last clip requested even if a listener changes the
  // state.
  c->onTakeOff.Invoke();
  if (const PlayerAnimationSetting* s = setting.Get()) CrossFade(s->FlyId(), s->CrossFadeTime());
}

}  // namespace Skyrail::Gameplay
