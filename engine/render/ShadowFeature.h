// Shadows from the sun: one shadow map per camera, fitted to the part of the camera's view nearer
// than the shadow distance (for the side view, the strip the hero runs on and what stands around it).
// Before the opaque queue the opaque renderers in and around that box are drawn into the map from
// the light; lit shaders then compare against it with four bilinear lookups for a soft edge.
//
// The fit is kept steady as the camera moves: the box's size only changes in whole metres and its
// corner moves in whole texels, so the edges of shadows do not crawl.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderFeatureSettings.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RendererFeature.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
class ShadowMap;

class ShadowFeature : public RendererFeature {
 public:
  static constexpr const char* kName = "Shadows";

  explicit ShadowFeature(const ShadowSettings& settings = {});
  ~ShadowFeature() override;

  const ShadowSettings& Settings() const { return settings_; }
  void SetSettings(const ShadowSettings& settings) { settings_ = settings; }
  // World to the map's uv (x, y) and depth (z) of the last camera drawn.
  const Matrix4x4& WorldToShadow() const { return worldToShadow_; }
  // Draws in the last map: casters and their instances.
  int CasterCount() const { return casterCount_; }

  void Create() override;
  void AddPasses(Pipeline& pipeline) override;

  // The light-space box (light rotation, then an orthographic box) the map covers for a camera, and
  // the side of that box in metres.
  struct Fit {
    Matrix4x4 viewProjection;
    float size = 0;
  };
  static Fit FitLightViewProjection(const Camera& camera, const Light& light, float distance, int resolution);

 private:
  struct DrawPass : RenderPass {
    explicit DrawPass(ShadowFeature& f) : RenderPass("Shadows", RenderPassEvent::BeforeRendering), feature(f) {}
    void Execute(RenderContext& context) override { feature.Draw(context); }
    ShadowFeature& feature;
  };
  // Turns the shadows off again once the camera is drawn, so no other camera (nor a frame with the
  // feature off) reads a stale map.
  struct EndPass : RenderPass {
    EndPass() : RenderPass("Shadows end", RenderPassEvent::AfterRendering) {}
    void Execute(RenderContext& context) override;
  };
  void Draw(RenderContext& context);
  void CollectCasters(RenderContext& context, const Matrix4x4& lightViewProjection);

  ShadowSettings settings_;
  std::unique_ptr<ShadowMap> map_;
  std::unique_ptr<Material> casterMaterial_;
  DrawPass drawPass_;
  EndPass endPass_;
  std::vector<DrawItem> casters_;
  // The library's round primitives and the coarser copies their shadows are drawn with.
  std::vector<std::pair<const Mesh*, std::unique_ptr<Mesh>>> coarseMeshes_;
  DrawList extra_;
  Matrix4x4 worldToShadow_ = Matrix4x4::Identity();
  int casterCount_ = 0;
};

}  // namespace engine
