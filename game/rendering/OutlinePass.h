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

  void Execute(engine::RenderContext& context) override;
};

}  // namespace Rendering::Outline
