/*
 * Turns the controller's state changes into animator cross-fades. It subscribes to onState once,
 * and each event picks a clip name for the new state. Rebind raises onState without a change, so
 * the current clip is then requested again.
 */
#include "game/player/StandInHeroAnimation.h"

#include "engine/anim/Animator.h"
#include "engine/data/RefField.h"

void StandInHeroAnimation::Visit(engine::FieldVisitor& v) {
  v.Field("playerController", playerController);
  v.Field("animator", animator);
  v.Field("transitionTime", transitionTime);
}

void StandInHeroAnimation::OnCreate() {
  if (PlayerController* controller = playerController.Get())
    controller->onState.AddListener(this, &StandInHeroAnimation::OnState);
}

// The names must match states in the animator. FlyOff and Land matter most, as those states wait
// for moments raised by their clips.
void StandInHeroAnimation::OnState(PlayerController::PlayerStates state) {
  using S = PlayerController::PlayerStates;
  engine::Animator* a = animator.Get();
  if (!a) return;
  const char* name = nullptr;
  switch (state) {
    case S::Idle: name = "Idle"; break;
    case S::Run: name = "Run"; break;
    case S::Jump: name = "Jump"; break;
    case S::FlyOff: name = "TakeOff1"; break;
    case S::Fly: name = "Fly"; break;
    case S::Shoot: name = "Shoot"; break;
    case S::Fall: name = "Fall"; break;
    case S::Land: name = "Land1"; break;
    case S::Win: name = "Win"; break;
    case S::Stun: name = "Dizzy"; break;
    case S::None: break;
  }
  if (name) a->CrossFadeInFixedTime(name, transitionTime);
}
