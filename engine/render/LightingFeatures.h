// Two features that change how lit surfaces shade, through shader globals set while a camera draws
// (and put back once it is drawn, so a camera or frame without them sees the plain lighting):
// - SkyAmbientFeature: hemispheric ambient light, the sky's colour from above and the ground's from
//   below, from RenderSettings' sky picture (its top and bottom rows) or else the camera's sky
//   gradient. The colours give the light its hue; its brightness is the setting's intensity from
//   above and 0.6 of it from below, so a night sky tints the world instead of putting it out.
// - ToneMappingFeature: exposure and a filmic shoulder on lit colours, so sunlit highlights roll off
//   instead of clipping flat.
#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/render/RenderFeatureSettings.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RendererFeature.h"

namespace engine {

class Camera;

class SkyAmbientFeature : public RendererFeature {
 public:
  static constexpr const char* kName = "SkyAmbient";

  explicit SkyAmbientFeature(const SkyAmbientSettings& settings = {});
  const SkyAmbientSettings& Settings() const { return settings_; }
  void SetSettings(const SkyAmbientSettings& settings) { settings_ = settings; }
  void AddPasses(Pipeline& pipeline) override;

  struct SkyColors {
    Color sky, ground;
  };
  // The colours for a camera before the intensity; false when there is no sky to take them from.
  bool ColorsFor(const Camera& camera, SkyColors& out);

 private:
  struct BeginPass : RenderPass {
    explicit BeginPass(SkyAmbientFeature& f) : RenderPass("Sky ambient", RenderPassEvent::BeforeRendering), feature(f) {}
    void Execute(RenderContext& context) override;
    SkyAmbientFeature& feature;
  };
  struct EndPass : RenderPass {
    EndPass() : RenderPass("Sky ambient end", RenderPassEvent::AfterRendering) {}
    void Execute(RenderContext& context) override;
  };
  SkyAmbientSettings settings_;
  BeginPass begin_;
  EndPass end_;
  std::string picturePath_;  // the picture the cached colours came from
  bool pictureRead_ = false;
  bool pictureOk_ = false;
  SkyColors picture_;
};

class ToneMappingFeature : public RendererFeature {
 public:
  static constexpr const char* kName = "ToneMapping";

  explicit ToneMappingFeature(const ToneMappingSettings& settings = {});
  const ToneMappingSettings& Settings() const { return settings_; }
  void SetSettings(const ToneMappingSettings& settings) { settings_ = settings; }
  void AddPasses(Pipeline& pipeline) override;

  // The curve the lit shaders apply to one channel, for tests and tools.
  static float Curve(float value, float exposure);

 private:
  struct BeginPass : RenderPass {
    explicit BeginPass(ToneMappingFeature& f) : RenderPass("Tone mapping", RenderPassEvent::BeforeRendering), feature(f) {}
    void Execute(RenderContext& context) override;
    ToneMappingFeature& feature;
  };
  struct EndPass : RenderPass {
    EndPass() : RenderPass("Tone mapping end", RenderPassEvent::AfterRendering) {}
    void Execute(RenderContext& context) override;
  };
  ToneMappingSettings settings_;
  BeginPass begin_;
  EndPass end_;
};

}  // namespace engine
