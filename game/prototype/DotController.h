// Scrolls the noise of a particle system's material: the noise tiling and offset vector grows by its
// speed every frame (per frame, not per second) and is written to the shared material.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"

namespace engine {
class ParticleSystem;
}

class DotController : public engine::Component {
 public:
  std::string noiseTilingOffsetName = "_NoiseTilingOffset";
  engine::Vector2 noiseTiling{1, 1};
  engine::Vector4 noiseTilingOffsetSpeed{};
  engine::Ref<engine::ParticleSystem> particleRenderer;
  int noiseTilingOffsetId = 0;
  engine::Vector4 noiseTilingOffset{};

  void Visit(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnFrame() override;
  void OnApplicationQuit() override;

 private:
  void Write();
  void Trace(const char* when) const;
};
