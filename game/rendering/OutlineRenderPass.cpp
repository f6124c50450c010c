/*
 * Allocates the mask, makes it the cleared target and draws the filtered renderers into it with
 * the override material. The layer mask and the queue range are fixed at construction.
 */
#include "game/rendering/OutlineRenderPass.h"

#include "engine/render/RenderContext.h"
#include "engine/render/Shader.h"

namespace Rendering::Outline {

OutlineRenderPass::OutlineRenderPass(engine::RenderTargetHandle destination_, int layerMask,
                                     engine::Material* overrideMaterial_)
    : engine::RenderPass("OutlineRenderPass"), destination(destination_), overrideMaterial(overrideMaterial_) {
  shaderTagIdList.push_back(engine::Shader::PropertyToId("Forward"));
  filteringSettings.range = engine::QueueRange::Opaque;
  filteringSettings.layerMask = engine::LayerMask{static_cast<uint32_t>(layerMask)};
}

void OutlineRenderPass::Configure(engine::RenderContext& context, const engine::RenderTextureDescriptor& cameraTarget) {
  // Starts from the camera target's descriptor so that the mask matches it in size; only the depth
  // bits are replaced.
  engine::RenderTextureDescriptor mask = cameraTarget;
  mask.depthBufferBits = 24;
  context.GetTemporaryRT(destination.id, mask);
  ConfigureTarget(destination.Identifier());
  // Zero alpha marks the pixels no outlined object covers, and the ring is worked out from that
  // alpha.
  ConfigureClear(engine::ClearFlag::All, engine::Color(0, 0, 0, 0));
}

void OutlineRenderPass::Execute(engine::RenderContext& context) {
  engine::DrawingSettings drawing;
  drawing.shaderPassTags = shaderTagIdList;
  drawing.overrideMaterial = overrideMaterial;
  context.DrawRenderers(drawing, filteringSettings);
}

// Released here and not at the end of Execute, because the blur and outline passes still read the
// mask after this pass has drawn it.
void OutlineRenderPass::FrameCleanup(engine::RenderContext& context) { context.ReleaseTemporaryRT(destination.id); }

}  // namespace Rendering::Outline
