// The shield boss's shield: it rides its mount on the boss until he throws it, then flies straight
// at where the hero was, trailing, until he calls it back; the next frame it is on the mount again.
// It hurts nobody: the throw is a threat to read, the clock is what kills.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class TrailRenderer;
class Transform;
}  // namespace engine

class BossShield : public engine::Component {
 public:
  static constexpr float kFlightSpeed = 16;  // world units a second of game time

  engine::Ref<engine::SceneObject> shieldPlace;
  engine::Ref<engine::Transform> target;
  bool isThrowing = false;
  engine::Ref<engine::TrailRenderer> trailRenderer;

  void ActivateShield();
  void ThrowShield();
  void ReturnShield();

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnLateFrame() override;

 private:
  void ShowTrail(bool show);
};
