/*
 * Draws one full-screen mesh through the outline material, cut by a scissor to the ring's
 * rectangle when there is one. Configure reads that rectangle, so it has to be set or cleared
 * before the pass is configured for a camera.
 */
#include "game/rendering/OutlinePass.h"

#include "engine/core/Matrix4x4.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderContext.h"

namespace Rendering::Outline {

OutlinePass::OutlinePass(engine::Material* material_) : engine::RenderPass("OutlinePass"), material(material_) {}

void OutlinePass::Configure(engine::RenderContext&, const engine::RenderTextureDescriptor&) {
  if (hasRingRect_) ConfigureScissor(ringRect_);
}

void OutlinePass::Execute(engine::RenderContext& context) {
  // Tested before a command buffer is taken from the pool, so this return has none to give back.
  if (!material) return;
  engine::CommandBuffer* cmd = engine::CommandBufferPool::Get("Outline");
  cmd->BeginSample(profilerTag);
  cmd->DrawMesh(context.GetPipeline().FullScreenMesh(), engine::Matrix4x4::Identity(), *material, 0);
  cmd->EndSample();
  context.ExecuteCommandBuffer(*cmd);
  engine::CommandBufferPool::Release(cmd);
}

}  // namespace Rendering::Outline
