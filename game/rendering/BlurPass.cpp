/*
 * Configure allocates two temporaries and the destination at the reduced size, Execute records the
 * blits into a pooled command buffer, and FrameCleanup releases the three textures by the ids they
 * were allocated under. Execute draws through the identifiers Configure sets, so Configure has to
 * run before it each frame.
 */
#include "game/rendering/BlurPass.h"

#include <algorithm>
#include <utility>

#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Shader.h"

namespace Rendering::Outline {

BlurPass::BlurPass(engine::RenderTargetId source_, engine::RenderTargetHandle destination_,
                   engine::Material* blurMaterial_, int downSample_, int passesCount_)
    : engine::RenderPass("BlurPass"),
      tmpBlurRTId1(engine::Shader::PropertyToId("_TempBlurTexture1")),
      tmpBlurRTId2(engine::Shader::PropertyToId("_TempBlurTexture2")),
      source(source_),
      destination(destination_),
      passesCount(passesCount_),
      downSample(downSample_),
      blurMaterial(blurMaterial_) {}

void BlurPass::BlurSize(int cameraWidth, int cameraHeight, int downSample, int* width, int* height) {
  // The clamp keeps the shift defined for a 32-bit int. 1920 x 1080 with downSample 1 gives 960 x
  // 540; with 11 the height shifts to 0 and is raised to 1.
  const int shift = std::clamp(downSample, 0, 30);
  *width = std::max(1, cameraWidth >> shift);
  *height = std::max(1, cameraHeight >> shift);
}

void BlurPass::Configure(engine::RenderContext& context, const engine::RenderTextureDescriptor& cameraTarget) {
  engine::RenderTextureDescriptor blur;
  BlurSize(cameraTarget.width, cameraTarget.height, downSample, &blur.width, &blur.height);
  blur.format = engine::RenderTextureFormat::RGBA8;
  blur.depthBufferBits = 0;
  blur.filter = engine::FilterMode::Bilinear;
  context.GetTemporaryRT(tmpBlurRTId1, blur);
  context.GetTemporaryRT(tmpBlurRTId2, blur);
  context.GetTemporaryRT(destination.id, blur);
  // Set again each time because Execute swaps the two, and an even passesCount leaves them
  // exchanged.
  tmpBlurRT1 = engine::RenderTargetId(tmpBlurRTId1);
  tmpBlurRT2 = engine::RenderTargetId(tmpBlurRTId2);
  ConfigureTarget(destination.Identifier());
}

void BlurPass::Execute(engine::RenderContext& context) {
  engine::CommandBuffer* cmd = engine::CommandBufferPool::Get("BlurPass");
  if (passesCount >= 1 && blurMaterial) {
    cmd->Blit(source, tmpBlurRT1, blurMaterial, 0);
    // Starts at 1 because the blit above has already blurred once. After each swap tmpBlurRT1
    // names the newest result: three passes go source to 1, 1 to 2, 2 to 1, and the plain copy
    // below reads texture 1.
    for (int i = 1; i < passesCount; ++i) {
      cmd->Blit(tmpBlurRT1, tmpBlurRT2, blurMaterial, 0);
      std::swap(tmpBlurRT1, tmpBlurRT2);
    }
    cmd->Blit(tmpBlurRT1, destination.Identifier());
  } else {
    cmd->Blit(source, destination.Identifier());
  }
  context.ExecuteCommandBuffer(*cmd);
  engine::CommandBufferPool::Release(cmd);
}

void BlurPass::FrameCleanup(engine::RenderContext& context) {
  context.ReleaseTemporaryRT(tmpBlurRTId1);
  context.ReleaseTemporaryRT(tmpBlurRTId2);
  context.ReleaseTemporaryRT(destination.id);
}

}  // namespace Rendering::Outline
