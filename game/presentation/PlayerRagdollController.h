// Turns the animated model into a physics ragdoll once, on the hero's death or a lost level: the
// bodies fall free with a push away from the fatal hit, the level ends and the camera stays put.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "game/core/settings/PlayerAnimationSettings.h"

namespace engine {
class RigidBody;
}

class PlayerRagdollController : public engine::Component {
 public:
  using PlayerRagdollSettings = GameSettings::PlayerRagdollSettings;

  PlayerRagdollSettings settings;
  bool isActivated = false;
  std::vector<engine::Ref<engine::RigidBody>> rigidbodies;

  void InitRagdoll();
  void EnableRagdoll(engine::Vector3 forceDirection);
  void OnLevelEnd(bool isVictory);

  void OnCreate() override;

 private:
  engine::Routine ProcessRagdoll(engine::Vector3 forceDirection);
};
