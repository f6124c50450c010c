/*
 * Records drawing work as plain commands and replays it later against a render context. The
 * recording methods take a slot from Add and fill in the fields their op needs; nothing reaches
 * the context until Run walks the recorded slots in order and dispatches on the op. The pool below
 * hands buffers out and takes them back emptied but with their slots kept, so recording again
 * reuses that room.
 */
#include "engine/render/CommandBuffer.h"

#include <memory>

#include "engine/render/RenderContext.h"
#include "engine/render/RenderProfiler.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

namespace engine {

// Slots outlive Clear, which only resets count_. After a five-command recording is cleared, the
// next five calls reuse slots 0 to 4 and a sixth grows the vector. A reused slot still holds its
// former values, so a recorder must write every field Run reads for its op. The returned reference
// holds only until the next Add, which may reallocate.
CommandBuffer::Command& CommandBuffer::Add(Op op) {
  if (count_ == commands_.size()) commands_.emplace_back();
  Command& c = commands_[count_++];
  c.op = op;
  return c;
}

void CommandBuffer::GetTemporaryRT(int nameId, const RenderTextureDescriptor& descriptor) {
  Command& c = Add(Op::GetTemporary);
  c.id = nameId;
  c.descriptor = descriptor;
}
void CommandBuffer::GetTemporaryRT(int nameId, int width, int height, FilterMode filter, bool depth) {
  GetTemporaryRT(nameId, {width, height, RenderTextureFormat::RGBA8, depth ? 24 : 0, filter});
}
void CommandBuffer::ReleaseTemporaryRT(int nameId) { Add(Op::ReleaseTemporary).id = nameId; }
void CommandBuffer::SetRenderTarget(RenderTargetId target) { Add(Op::SetTarget).a = target; }
void CommandBuffer::ClearRenderTarget(bool depth, bool color, Color background) {
  Command& c = Add(Op::Clear);
  c.depth = depth;
  c.color = color;
  c.clearColor = background;
}
void CommandBuffer::DrawRenderers(LayerMask layers, Material* overrideMaterial, int overridePass, QueueRange range) {
  Command& c = Add(Op::DrawLayers);
  c.layers = layers;
  c.material = overrideMaterial;
  c.pass = overridePass;
  c.range = range;
}
void CommandBuffer::DrawRenderers(const DrawingSettings& drawing, const FilteringSettings& filtering) {
  Command& c = Add(Op::DrawRenderers);
  // Copied whole, so the caller's settings may go away before Run; the override material inside
  // stays a plain pointer and must live until then.
  c.drawing = drawing;
  c.filtering = filtering;
}
void CommandBuffer::Blit(RenderTargetId src, RenderTargetId dst, Material* material, int pass) {
  Command& c = Add(Op::Blit);
  c.a = src;
  c.b = dst;
  c.material = material;
  c.pass = pass;
}
void CommandBuffer::DrawMesh(Mesh& mesh, const Matrix4x4& matrix, Material& material, int pass) {
  Command& c = Add(Op::DrawMesh);
  // Only addresses are kept: mesh and material must outlive the run, while the matrix is copied.
  c.mesh = &mesh;
  c.m0 = matrix;
  c.material = &material;
  c.pass = pass;
}
void CommandBuffer::SetGlobalTexture(int nameId, RenderTargetId texture) {
  Command& c = Add(Op::GlobalTexture);
  c.id = nameId;
  c.a = texture;
  // Other kinds of target store null here, which also drops a handle left in a reused slot.
  c.texture.Reset(texture.kind == RenderTargetId::Kind::Texture ? texture.texture : nullptr);
}
void CommandBuffer::SetGlobalVector(int nameId, Vector4 value) {
  Command& c = Add(Op::GlobalVector);
  c.id = nameId;
  c.value = value;
}
void CommandBuffer::SetGlobalMatrix(int nameId, const Matrix4x4& value) {
  Command& c = Add(Op::GlobalMatrix);
  c.id = nameId;
  c.m0 = value;
}
void CommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
  Command& c = Add(Op::ViewProjection);
  c.m0 = view;
  c.m1 = projection;
}
void CommandBuffer::BeginSample(std::string name) { Add(Op::BeginSample).name = std::move(name); }
void CommandBuffer::EndSample() { Add(Op::EndSample); }

// Leaves the recording intact; emptying it is up to Clear.
void CommandBuffer::Run(RenderContext& ctx) const {
  for (size_t i = 0; i < count_; ++i) {
    const Command& c = commands_[i];
    switch (c.op) {
      case Op::GetTemporary: ctx.GetTemporaryRT(c.id, c.descriptor); break;
      case Op::ReleaseTemporary: ctx.ReleaseTemporaryRT(c.id); break;
      case Op::SetTarget: ctx.SetRenderTarget(c.a); break;
      case Op::Clear: ctx.ClearRenderTarget(c.depth, c.color, c.clearColor); break;
      case Op::DrawLayers: ctx.DrawRenderers(c.layers, c.material, c.pass, c.range); break;
      case Op::DrawRenderers: ctx.DrawRenderers(c.drawing, c.filtering); break;
      case Op::Blit: ctx.Blit(c.a, c.b, c.material, c.pass); break;
      case Op::DrawMesh: ctx.DrawMesh(*c.mesh, c.m0, *c.material, c.pass); break;
      case Op::GlobalTexture:
        // A direct texture is read through its handle, not the raw pointer in c.a, which could
        // dangle by now. Other targets are resolved only here, after the commands before them have
        // run.
        if (c.a.kind == RenderTargetId::Kind::Texture) {
          Shader::SetGlobalTexture(c.id, c.texture.Get());
        } else {
          Shader::SetGlobalTexture(c.id, ctx.Resolve(c.a));
        }
        break;
      case Op::GlobalVector: Shader::SetGlobalVector(c.id, c.value); break;
      case Op::GlobalMatrix: Shader::SetGlobalMatrix(c.id, c.m0); break;
      case Op::ViewProjection: ctx.SetViewProjectionMatrices(c.m0, c.m1); break;
      case Op::BeginSample: ctx.Profiler().BeginScope(c.name); break;
      case Op::EndSample: ctx.Profiler().EndScope(); break;
    }
  }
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
  // A reused buffer still carries its previous name.
  buffer->SetName(std::move(name));
  // Ownership passes to the caller until Release takes it back.
  return buffer.release();
}

// Takes ownership again, so release a buffer once and don't touch it afterwards; null is ignored.
void CommandBufferPool::Release(CommandBuffer* buffer) {
  if (!buffer) return;
  buffer->Clear();
  FreeBuffers().emplace_back(buffer);
}

}  // namespace engine
