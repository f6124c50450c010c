// Recorded drawing commands that a pass hands to the context to run: render targets, clears,
// temporary render textures, drawing the visible renderers of some layers with another material,
// blits through a material pass and single meshes. Commands are plain records kept in the buffer's
// own room, so a pooled buffer recorded every frame allocates nothing once it has grown.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector4.h"
#include "engine/data/LayerMask.h"
#include "engine/render/RenderTargetId.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace engine {

class Material;
class Mesh;
class RenderContext;

enum class QueueRange { All, Opaque, Transparent };

// Which of the camera's visible renderers a DrawRenderers call takes.
struct FilteringSettings {
  QueueRange range = QueueRange::All;
  LayerMask layerMask{~0u};
};

// How they are drawn: only draws whose own shader pass is one of shaderPassTags (tag ids of pass
// names, Shader::PropertyToId("Forward"); empty: any pass), in the camera's order, with
// overrideMaterial's overridePass instead of their own material when it is set.
struct DrawingSettings {
  std::vector<int> shaderPassTags;
  Material* overrideMaterial = nullptr;
  int overridePass = 0;
};

class CommandBuffer {
 public:
  explicit CommandBuffer(std::string name = "Commands") : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  void Clear() { count_ = 0; }
  bool Empty() const { return count_ == 0; }

  // Width or height of 0 or less: the camera target's.
  void GetTemporaryRT(int nameId, const RenderTextureDescriptor& descriptor);
  void GetTemporaryRT(int nameId, int width, int height, FilterMode filter = FilterMode::Bilinear, bool depth = false);
  void ReleaseTemporaryRT(int nameId);
  void SetRenderTarget(RenderTargetId target);
  void ClearRenderTarget(bool depth, bool color, Color background);
  // The renderers this camera sees on the given layers; overrideMaterial (may be null: their own)
  // draws them instead, with overridePass.
  void DrawRenderers(LayerMask layers, Material* overrideMaterial, int overridePass = 0,
                     QueueRange range = QueueRange::All);
  void DrawRenderers(const DrawingSettings& drawing, const FilteringSettings& filtering);
  // Copies src to dst through a material pass (src bound as _MainTex), or plainly without one.
  void Blit(RenderTargetId src, RenderTargetId dst, Material* material = nullptr, int pass = 0);
  void DrawMesh(Mesh& mesh, const Matrix4x4& matrix, Material& material, int pass = 0);
  void SetGlobalTexture(int nameId, RenderTargetId texture);
  void SetGlobalVector(int nameId, Vector4 value);
  void SetGlobalColor(int nameId, Color value) { SetGlobalVector(nameId, {value.r, value.g, value.b, value.a}); }
  void SetGlobalFloat(int nameId, float value) { SetGlobalVector(nameId, {value, 0, 0, 0}); }
  void SetGlobalMatrix(int nameId, const Matrix4x4& value);
  // The view and projection later draws use (_View, _Projection, _ViewProj); the pipeline sets the
  // camera's again after the pass.
  void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);
  // A named scope of the profiler around the commands between them (the frame's CPU time split).
  void BeginSample(std::string name);
  void EndSample();

 private:
  friend class RenderContext;
  enum class Op : uint8_t {
    GetTemporary, ReleaseTemporary, SetTarget, Clear, DrawLayers, DrawRenderers, Blit, DrawMesh,
    GlobalTexture, GlobalVector, GlobalMatrix, ViewProjection, BeginSample, EndSample
  };
  struct Command {
    Op op = Op::EndSample;
    int id = 0;
    int pass = 0;
    bool depth = false, color = false;
    RenderTargetId a, b;
    RenderTextureDescriptor descriptor;
    Color clearColor;
    LayerMask layers;
    QueueRange range = QueueRange::All;
    Material* material = nullptr;
    Mesh* mesh = nullptr;
    Matrix4x4 m0, m1;
    Vector4 value;
    Ref<Texture> texture;  // the texture may die before the buffer runs: held by handle
    DrawingSettings drawing;
    FilteringSettings filtering;
    std::string name;
  };
  Command& Add(Op op);
  void Run(RenderContext& context) const;

  std::string name_;
  std::vector<Command> commands_;  // the first count_ are this recording's
  size_t count_ = 0;
};

// Command buffers to reuse, so a pass that records every frame keeps their room: Get one, execute
// it, Release it. Main thread only, like the rest of the renderer.
class CommandBufferPool {
 public:
  static CommandBuffer* Get(std::string name = "Commands");
  static void Release(CommandBuffer* buffer);
};

}  // namespace engine
