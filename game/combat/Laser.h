// The hero's beam: one ray per physics step along the laser's forward axis. It damages the hit box
// it meets (per real second, whatever the game speed) and shapes its beam lines and impact sparks
// to the hit distance.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/LayerMask.h"

namespace engine {
class ParticleSystem;
struct RaycastHit;
}  // namespace engine
class LineController;

class Laser : public engine::Component {
 public:
  engine::LayerMask layerMask;
  engine::Ref<engine::ParticleSystem> HitEffect;
  float HitOffset = 0;
  float MaxLength = 20;
  bool UpdateSaver = true;
  float damagePerSecond = 3;
  std::vector<engine::Ref<LineController>> lines;

  void EnableShooting();
  void DisableShooting();
  void ProcessShoting();
  void CheckHitOnDamageReceiver(const engine::RaycastHit& hit);
  void SetLaserDamagePerSecond(float value) { damagePerSecond = value; }

  void Visit(engine::FieldVisitor& v) override;
  void OnEnable() override { EnableShooting(); }
  void OnDisable() override { DisableShooting(); }
};
