// The outline's second pass: the mask blurred into a smaller texture. The mask is copied through
// the blur material into one of two temporaries, blurred back and forth between them until it has
// been blurred passesCount times, then copied plainly into the destination; with no passes it is
// only copied (and so down-sampled). Every texture is the camera's size shifted right by
// downSample bits (at least 1 x 1).
#pragma once

#include "engine/render/RenderPass.h"
#include "engine/render/RenderTargetId.h"

namespace engine {
class Material;
}

namespace Rendering::Outline {

class BlurPass : public engine::RenderPass {
 public:
  BlurPass(engine::RenderTargetId source, engine::RenderTargetHandle destination, engine::Material* blurMaterial,
           int downSample, int passesCount);

  // The blur textures' size for a camera target; shifts beyond 30 bits count as 30.
  static void BlurSize(int cameraWidth, int cameraHeight, int downSample, int* width, int* height);

  int tmpBlurRTId1 = -1;
  int tmpBlurRTId2 = -1;
  engine::RenderTargetId tmpBlurRT1;
  engine::RenderTargetId tmpBlurRT2;
  engine::RenderTargetId source;
  engine::RenderTargetHandle destination;
  int passesCount = 1;
  int downSample = 1;
  engine::Material* blurMaterial = nullptr;

  void FrameCleanup(engine::RenderContext& context) override;
  void Configure(engine::RenderContext& context, const engine::RenderTextureDescriptor& cameraTarget) override;
  void Execute(engine::RenderContext& context) override;
};

}  // namespace Rendering::Outline
