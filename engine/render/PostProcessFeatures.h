// The art features that work on the finished 3D image, before the interface is drawn over it.
// - BloomFeature: emissive surfaces glow. The visible draws whose material has _EMISSION and whose
//   shader has a "Glow" pass are drawn again, small (1/2^downsample of the 3D image), with what they
//   emit above the bright-pass threshold and only where the camera saw them (a test against the
//   camera's depth); a chain of ever smaller blurs may follow (iterations), summed back up into its
//   first level; that (or, with no blur steps, the glow itself) is added onto the 3D image through a
//   tent of four lookups, scissored to the part the glow reaches.
// - SlowMotionLookFeature: while the time scale is between 0 and 1, a vignette and a slight
//   desaturation, faded in and out over a short real time (a pause holds the look as it was). It
//   rides on the present step (Pipeline::SetPresentMaterial), which is a plain copy without it.
// Both apply to cameras that draw into the pipeline's own 3D image (not into a texture of their own).
#pragma once

#include <memory>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/RenderFeatureSettings.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RendererFeature.h"
#include "engine/render/Texture.h"

namespace engine {

class Material;
class RenderTexture;

class BloomFeature : public RendererFeature {
 public:
  static constexpr const char* kName = "Bloom";
  static constexpr int kMaxIterations = 6;

  explicit BloomFeature(const BloomSettings& settings = {});
  ~BloomFeature() override;
  const BloomSettings& Settings() const { return settings_; }
  void SetSettings(const BloomSettings& settings) { settings_ = settings; }
  // Glowing draws of the last camera (0: the passes were skipped).
  int GlowDraws() const { return glowDraws_; }
  // Pixels of the 3D image the last camera's glow was added over.
  int AddedPixels() const { return bloomRectPixels_; }

  void Create() override;
  void AddPasses(Pipeline& pipeline) override;

 private:
  // The camera target's depth as a texture the glow draws compare against.
  class DepthView : public Texture {
   public:
    void Set(RenderTexture* target);
    unsigned GlTexture() override;

   private:
    RenderTexture* target_ = nullptr;
  };
  struct BloomPass : RenderPass {
    explicit BloomPass(BloomFeature& f) : RenderPass("Bloom", RenderPassEvent::BeforePostProcess), feature(f) {}
    void Execute(RenderContext& context) override { feature.Run(context); }
    BloomFeature& feature;
  };
  void Run(RenderContext& context);

  BloomSettings settings_;
  BloomPass pass_;
  std::unique_ptr<Material> material_;
  DepthView depth_;
  std::vector<DrawItem> glow_;
  int bloomRectPixels_ = 0;
  int glowDraws_ = 0;
};

class SlowMotionLookFeature : public RendererFeature {
 public:
  static constexpr const char* kName = "SlowMotionLook";

  explicit SlowMotionLookFeature(const SlowMotionLookSettings& settings = {});
  ~SlowMotionLookFeature() override;
  const SlowMotionLookSettings& Settings() const { return settings_; }
  void SetSettings(const SlowMotionLookSettings& settings) { settings_ = settings; }
  // 0 (no look) to 1 (the full vignette and desaturation), as last drawn.
  float Weight() const { return weight_; }

  void AddPasses(Pipeline& pipeline) override;

 private:
  struct LookPass : RenderPass {
    explicit LookPass(SlowMotionLookFeature& f) : RenderPass("Slow-motion look", RenderPassEvent::AfterRendering), feature(f) {}
    void Execute(RenderContext& context) override { feature.Run(context); }
    SlowMotionLookFeature& feature;
  };
  void Run(RenderContext& context);

  SlowMotionLookSettings settings_;
  LookPass pass_;
  float weight_ = 0;
  int64_t lastFrame_ = -1;
};

}  // namespace engine
