// The outline's last pass: a full-screen quad through the outline material, which reads the mask
// and the blurred mask (as shader globals under the feature's texture names) and lays the ring
// where the blur spreads beyond the mask over the camera image.
#pragma once

#include <string>

#include "engine/render/RenderPass.h"

namespace engine {
class Material;
}

namespace Rendering::Outline {

class OutlinePass : public engine::RenderPass {
 public:
  explicit OutlinePass(engine::Material* material);

  std::string profilerTag = "Outline";
  engine::Material* material = nullptr;

  // The part of the camera target the ring can reach this frame (the feature sets it per camera);
  // without one the quad covers the whole target.
  void SetRingRect(engine::PixelRect rect) {
    ringRect_ = rect;
    hasRingRect_ = true;
  }
  void ClearRingRect() { hasRingRect_ = false; }

  void Configure(engine::RenderContext& context, const engine::RenderTextureDescriptor& cameraTarget) override;
  void Execute(engine::RenderContext& context) override;

 private:
  engine::PixelRect ringRect_;
  bool hasRingRect_ = false;
};

}  // namespace Rendering::Outline
