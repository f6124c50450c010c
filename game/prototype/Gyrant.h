// The flying prototype hero. Holding the primary pointer attacks with beams from between his hands
// toward the pointer (and Locomotion pushes him back); letting go flies him on along the input axes.
// The direction reaches the animator's two float parameters with damping, and Locomotion reads it
// back, so the beam follows the pointer with the damping's lag. "Cancel" released quits.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/data/LayerMask.h"

namespace engine {
class Animator;
class Label;
class ParticleSystem;
class Transform;
}  // namespace engine
class LineController;
class Locomotion;

class Gyrant : public engine::Component {
 public:
  std::string horizontalName = "Horizontal";
  std::string verticalName = "Vertical";
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string flyName = "Fly";
  std::string attackName = "Attack";
  float inputDelay = 0;
  float transitionTime = 0;
  std::vector<engine::Ref<engine::ParticleSystem>> armEngineParticles;
  std::vector<engine::Ref<engine::ParticleSystem>> legEngineParticles;
  std::vector<engine::Ref<engine::ParticleSystem>> attackParticles;
  std::vector<engine::Ref<LineController>> attackRenderers;
  std::vector<engine::Ref<engine::ParticleSystem>> hitParticles;
  float baseLength = 5;
  float fadeLength = 1;
  engine::LayerMask attackMask;
  engine::Ref<engine::Label> label;
  int horizontalId = 0;
  int verticalId = 0;
  int flyId = 0;
  int attackId = 0;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Transform> rightHand;
  engine::Ref<engine::Transform> leftHand;
  engine::Ref<::Locomotion> locomotion;
  bool hit = false;

  bool IsAttack() const { return isAttack_; }

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void StartAttack();
  void StopAttack();
  void UpdateDirection();
  // Poses the attack effects and beam lines at the hands and casts the beam along the aim.
  void Aim();
  void CastBeam(const engine::Vector3& origin, const engine::Vector3& aim);
  void PlayImpact(const engine::Vector3& point);
  void StopImpact(const char* why);

  bool isAttack_ = false;
  // Whether the impact effects are on. The hit flag alone cannot say: a release stops them and
  // leaves it set, and the next attack's first hit must show them again.
  bool impactPlaying_ = false;
};
