// The render pipeline: every camera's 3D image drawn at a render scale (0.1..2) into the pipeline's
// own target, then scaled onto the screen, then the overlays (the interface) drawn at full size.
// Renderer features add passes at named points of each camera's frame: first the features of the
// pipeline asset (when one is set), then those added in code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/Batcher.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderPass.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderPipelineAsset.h"
#include "engine/render/RenderProfiler.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RendererFeature.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
class Renderer;
struct RenderSettings;

// One frame's input: the screen target, the cameras (drawn in depth order), the renderers, light,
// settings and time.
struct FrameInput {
  unsigned framebuffer = 0;
  int width = 0;
  int height = 0;
  std::vector<Camera*> cameras;
  const std::vector<Renderer*>* renderers = nullptr;
  const Light* light = nullptr;
  const RenderSettings* settings = nullptr;
  double time = 0;
  float deltaTime = 0;
};

class Pipeline {
 public:
  using Overlay = std::function<void(int width, int height)>;

  Pipeline();
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // The settings asset: its render scale, HDR switch and features (created here if they were not
  // yet). Null goes back to the pipeline's own scale and its code-added features alone.
  void SetAsset(RenderPipelineAsset* asset);
  RenderPipelineAsset* Asset() const { return asset_.Get(); }

  // The asset's when there is one. Clamped to 0.1..2; takes effect at the next frame.
  float RenderScale() const;
  void SetRenderScale(float scale);
  // The 3D target of the last frame (null before the first).
  RenderTexture* ColorTarget() const { return colorTarget_.get(); }
  int ScaledWidth() const { return scaledWidth_; }
  int ScaledHeight() const { return scaledHeight_; }

  void AddFeature(std::shared_ptr<RendererFeature> feature);
  void RemoveFeature(const RendererFeature& feature);
  // The features added in code (the asset's are in the asset).
  const std::vector<std::shared_ptr<RendererFeature>>& Features() const { return features_; }
  // From RendererFeature::AddPasses: runs the pass for the camera being drawn. The feature owns it.
  void EnqueuePass(RenderPass& pass);
  Camera* CurrentCamera() const { return currentCamera_; }
  // The camera being drawn: its target and its culled, sorted draws (for AddPasses to look at).
  const RenderContext& Context() const { return context_; }
  // A quad covering clip space (-1..1, UV 0..1): drawn with the identity matrix by a shader whose
  // vertex stage passes positions through (ShaderLibrary::FullScreenVertex), it covers the target.
  Mesh& FullScreenMesh() { return batcher_.FullScreenQuad(); }

  // The material the scaled 3D image is presented through (the image bound as _MainTex) instead of
  // a plain copy, so that post effects cost no pass of their own. A feature's pass sets it for the
  // frame being drawn; every frame starts with the plain copy again.
  void SetPresentMaterial(Material* material, int pass = 0) {
    presentMaterial_ = material;
    presentPass_ = pass;
  }
  // Counts Render calls: what a feature hands the present step is for this frame only.
  uint64_t FrameNumber() const { return frameNumber_; }

  // Called after the scaled 3D image is on the screen, with the screen bound at full size.
  int AddOverlay(Overlay overlay);
  void RemoveOverlay(int id);

  RenderProfiler& Profiler() { return profiler_; }
  Batcher& GetBatcher() { return batcher_; }

  void Render(const FrameInput& frame);

  // Framebuffer and size of the last finished frame (screenshots read it).
  unsigned OutputFramebuffer() const { return outputFramebuffer_; }
  int OutputWidth() const { return outputWidth_; }
  int OutputHeight() const { return outputHeight_; }
  static const Pipeline* LastPresented();

  // Temporary render textures (through RenderContext).
  RenderTexture* AcquireTemporary(int nameId, const RenderTextureDescriptor& descriptor);
  RenderTexture* AcquireTemporary(int nameId, int width, int height, FilterMode filter, bool depth) {
    return AcquireTemporary(nameId, {width, height, RenderTextureFormat::RGBA8, depth ? 24 : 0, filter});
  }
  void ReleaseTemporary(int nameId);
  RenderTexture* FindTemporary(int nameId) const;

 private:
  void RenderCamera(Camera& camera, const FrameInput& frame, RenderTexture& target);
  void SetGlobals(const Camera& camera, const Matrix4x4& view, const Matrix4x4& projection, const FrameInput& frame);
  void Cull(Camera& camera, const Matrix4x4& viewProjection, const FrameInput& frame);
  void RunPasses(RenderPassEvent from, RenderPassEvent to, const RenderTextureDescriptor& cameraTarget);
  void CreateFeature(RendererFeature& feature);
  void Present(const FrameInput& frame);
  void ReleaseAllTemporaries();

  float renderScale_ = 1.0f;
  Ref<RenderPipelineAsset> asset_;
  Matrix4x4 cameraViewProj_;
  int scaledWidth_ = 0;
  int scaledHeight_ = 0;
  std::unique_ptr<RenderTexture> colorTarget_;
  std::vector<std::shared_ptr<RendererFeature>> features_;
  std::vector<RenderPass*> queued_;
  std::vector<Camera*> cameras_;  // this frame's, by depth; kept to reuse its room
  Camera* currentCamera_ = nullptr;
  std::vector<std::pair<int, Overlay>> overlays_;
  int nextOverlay_ = 1;
  RenderProfiler profiler_;
  Batcher batcher_;
  RenderContext context_;
  DrawList drawList_;
  std::unique_ptr<Material> blitMaterial_;
  std::unique_ptr<Material> skyMaterial_;
  struct Temporary {
    int nameId;
    std::unique_ptr<RenderTexture> texture;
  };
  std::vector<Temporary> temporaries_;
  std::vector<std::unique_ptr<RenderTexture>> freeTemporaries_;
  Material* presentMaterial_ = nullptr;
  int presentPass_ = 0;
  uint64_t frameNumber_ = 0;
  unsigned outputFramebuffer_ = 0;
  int outputWidth_ = 0;
  int outputHeight_ = 0;
};

}  // namespace engine
