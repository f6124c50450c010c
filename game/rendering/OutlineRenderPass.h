// The outline's first pass: the opaque renderers on the outlined layers, drawn in one flat colour
// into a mask texture of the camera target's size (cleared to transparent black first). The mask
// has its own depth, so an outlined object shows through what stands in front of it.
#pragma once

#include <vector>

#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RenderTargetId.h"

namespace engine {
class Material;
}

namespace Rendering::Outline {

class OutlineRenderPass : public engine::RenderPass {
 public:
  OutlineRenderPass(engine::RenderTargetHandle destination, int layerMask, engine::Material* overrideMaterial);

  engine::RenderTargetHandle destination;
  std::vector<int> shaderTagIdList;  // the lit pass only
  engine::FilteringSettings filteringSettings;
  engine::Material* overrideMaterial = nullptr;

  void FrameCleanup(engine::RenderContext& context) override;
  void Configure(engine::RenderContext& context, const engine::RenderTextureDescriptor& cameraTarget) override;
  void Execute(engine::RenderContext& context) override;
};

}  // namespace Rendering::Outline
