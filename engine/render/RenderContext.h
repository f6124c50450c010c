// What a render pass works with while one camera draws: the camera, its target and matrices, the
// renderers it sees, temporary render textures by property id, and the drawing operations that
// command buffers record (here issued at once).
#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/data/LayerMask.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderTargetId.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class Pipeline;
class RenderProfiler;
class RenderTexture;

class RenderContext {
 public:
  explicit RenderContext(Pipeline& pipeline) : pipeline_(pipeline) {}

  Camera& GetCamera() const { return *camera_; }
  Pipeline& GetPipeline() const { return pipeline_; }
  RenderProfiler& Profiler() const;
  const Matrix4x4& View() const { return view_; }
  const Matrix4x4& Projection() const { return projection_; }
  // The camera's target (the scaled 3D image, or the camera's own texture) and its size.
  RenderTexture& CameraTarget() const { return *cameraTarget_; }
  int TargetWidth() const;
  int TargetHeight() const;
  // Visible draws of this camera, sorted; transparent ones from TransparentStart().
  const std::vector<DrawItem>& VisibleDraws() const { return draws_; }
  size_t TransparentStart() const { return transparentStart_; }

  void ExecuteCommandBuffer(const CommandBuffer& commands);

  // Width or height of 0 or less: the camera target's. The texture is also the shader global of
  // that id until released; unreleased ones go back to the pool when the frame ends.
  RenderTexture* GetTemporaryRT(int nameId, int width, int height, FilterMode filter = FilterMode::Bilinear,
                                bool depth = false);
  RenderTexture* GetTemporaryRT(int nameId, RenderTextureDescriptor descriptor);
  // The camera target's description (its size and format, with depth).
  RenderTextureDescriptor CameraTargetDescriptor() const;
  void ReleaseTemporaryRT(int nameId);
  // Null for the screen; logs and gives null for a temporary id that is not allocated.
  RenderTexture* Resolve(const RenderTargetId& id) const;
  void SetRenderTarget(const RenderTargetId& target);
  void ClearRenderTarget(bool depth, bool color, Color background);
  void DrawRenderers(LayerMask layers, Material* overrideMaterial, int overridePass = 0,
                     QueueRange range = QueueRange::All);
  void DrawRenderers(const DrawingSettings& drawing, const FilteringSettings& filtering);
  // A material pass reads its source as _MainTex and its size as _MainTex_TexelSize (1/w, 1/h, w, h).
  void Blit(const RenderTargetId& src, const RenderTargetId& dst, Material* material = nullptr, int pass = 0);
  void DrawMesh(Mesh& mesh, const Matrix4x4& matrix, Material& material, int pass = 0);
  // A quad over the bound target through a material pass.
  void DrawFullScreen(Material& material, int pass = 0);
  // Limits drawing to a rectangle of the bound target (clears included) until cleared.
  void SetScissor(int x, int y, int width, int height);
  void ClearScissor();
  // Sets _View, _Projection and _ViewProj for the draws that follow.
  void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);

  // Pipeline side.
  void Begin(Camera& camera, RenderTexture& target, const Matrix4x4& view, const Matrix4x4& projection);
  std::vector<DrawItem>& Draws() { return draws_; }
  void SetTransparentStart(size_t i) { transparentStart_ = i; }
  // Binds the camera target with the camera's viewport.
  void BindCameraTarget();

 private:
  void Bind(RenderTexture* target);

  Pipeline& pipeline_;
  Camera* camera_ = nullptr;
  RenderTexture* cameraTarget_ = nullptr;
  Matrix4x4 view_, projection_;
  std::vector<DrawItem> draws_;
  size_t transparentStart_ = 0;
  std::vector<DrawItem> scratch_;
  bool scissor_ = false;
  int scissorRect_[4] = {0, 0, 0, 0};
};

}  // namespace engine
