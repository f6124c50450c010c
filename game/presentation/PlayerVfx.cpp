/*
 * Switches one particle system from the player controller's state event: the target state plays it
 * and each other state stops it. OnCreate only subscribes and does not read the current state
 * itself.
 */
#include "game/presentation/PlayerVfx.h"

#include "engine/data/RefField.h"
#include "engine/render/ParticleSystem.h"

namespace Skyrail::Gameplay {

void PlayerVfx::Visit(engine::FieldVisitor& v) {
  v.Field("playerController", playerController);
  v.Field("target", target);
  v.Field("particleSystem", particleSystem);
}

void PlayerVfx::OnCreate() {
  if (::PlayerController* c = playerController.Get()) c->onState.AddListener(this, &PlayerVfx::StateHandler);
}

void PlayerVfx::StateHandler(::PlayerController::PlayerStates state) {
  engine::ParticleSystem* p = particleSystem.Get();
  if (!p) return;
  if (state == target) p->Play(true);
  else p->Stop(true);
}

}  // namespace Skyrail::Gameplay
