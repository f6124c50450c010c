// The thrusters on arms and legs: on for a jump's whole flight, the arms' off while the laser fires,
// all off after a lost level.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}
class Player;

class PlayerParticleController : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> flyingArmParticleObjs;
  std::vector<engine::Ref<engine::SceneObject>> flyingLegParticleObjs;
  engine::Ref<::Player> player;

  void EnableArmFlyingParticles(bool isEnable);
  void EnableLegFlyingParticles(bool isEnable);
  void OnJumpEvent(bool isStarted);
  void OnShootingEvent(bool isStarted);
  void OnLevelEnd(bool isVictory);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};
