#include "engine/render/CommandBuffer.h"

#include <memory>

#include "engine/render/RenderContext.h"
#include "engine/render/RenderProfiler.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

namespace engine {

void CommandBuffer::GetTemporaryRT(int nameId, const RenderTextureDescriptor& descriptor) {
  commands_.push_back([=](RenderContext& c) { c.GetTemporaryRT(nameId, descriptor); });
}
void CommandBuffer::GetTemporaryRT(int nameId, int width, int height, FilterMode filter, bool depth) {
  commands_.push_back([=](RenderContext& c) { c.GetTemporaryRT(nameId, width, height, filter, depth); });
}
void CommandBuffer::ReleaseTemporaryRT(int nameId) {
  commands_.push_back([=](RenderContext& c) { c.ReleaseTemporaryRT(nameId); });
}
void CommandBuffer::SetRenderTarget(RenderTargetId target) {
  commands_.push_back([=](RenderContext& c) { c.SetRenderTarget(target); });
}
void CommandBuffer::ClearRenderTarget(bool depth, bool color, Color background) {
  commands_.push_back([=](RenderContext& c) { c.ClearRenderTarget(depth, color, background); });
}
void CommandBuffer::DrawRenderers(LayerMask layers, Material* overrideMaterial, int overridePass, QueueRange range) {
  commands_.push_back(
      [=](RenderContext& c) { c.DrawRenderers(layers, overrideMaterial, overridePass, range); });
}
void CommandBuffer::DrawRenderers(const DrawingSettings& drawing, const FilteringSettings& filtering) {
  commands_.push_back([=](RenderContext& c) { c.DrawRenderers(drawing, filtering); });
}
void CommandBuffer::Blit(RenderTargetId src, RenderTargetId dst, Material* material, int pass) {
  commands_.push_back([=](RenderContext& c) { c.Blit(src, dst, material, pass); });
}
void CommandBuffer::DrawMesh(Mesh& mesh, const Matrix4x4& matrix, Material& material, int pass) {
  Mesh* m = &mesh;
  Material* mat = &material;
  commands_.push_back([=](RenderContext& c) { c.DrawMesh(*m, matrix, *mat, pass); });
}
void CommandBuffer::SetGlobalTexture(int nameId, RenderTargetId texture) {
  if (texture.kind == RenderTargetId::Kind::Texture) {
    // The texture may die before the buffer runs: hold it by handle.
    Ref<Texture> held(texture.texture);
    commands_.push_back([=](RenderContext&) { Shader::SetGlobalTexture(nameId, held.Get()); });
    return;
  }
  commands_.push_back([=](RenderContext& c) { Shader::SetGlobalTexture(nameId, c.Resolve(texture)); });
}
void CommandBuffer::SetGlobalVector(int nameId, Vector4 value) {
  commands_.push_back([=](RenderContext&) { Shader::SetGlobalVector(nameId, value); });
}
void CommandBuffer::SetGlobalMatrix(int nameId, const Matrix4x4& value) {
  commands_.push_back([=](RenderContext&) { Shader::SetGlobalMatrix(nameId, value); });
}
void CommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
  commands_.push_back([=](RenderContext& c) { c.SetViewProjectionMatrices(view, projection); });
}
void CommandBuffer::BeginSample(std::string name) {
  commands_.push_back([name = std::move(name)](RenderContext& c) { c.Profiler().BeginScope(name); });
}
void CommandBuffer::EndSample() {
  commands_.push_back([](RenderContext& c) { c.Profiler().EndScope(); });
}

namespace {
std::vector<std::unique_ptr<CommandBuffer>>& FreeBuffers() {
  static std::vector<std::unique_ptr<CommandBuffer>> free;
  return free;
}
}  // namespace

CommandBuffer* CommandBufferPool::Get(std::string name) {
  auto& free = FreeBuffers();
  std::unique_ptr<CommandBuffer> buffer;
  if (free.empty()) {
    buffer = std::make_unique<CommandBuffer>();
  } else {
    buffer = std::move(free.back());
    free.pop_back();
  }
  buffer->SetName(std::move(name));
  return buffer.release();
}

void CommandBufferPool::Release(CommandBuffer* buffer) {
  if (!buffer) return;
  buffer->Clear();
  FreeBuffers().emplace_back(buffer);
}

}  // namespace engine
