// The render pipeline's settings as a configuration asset (config/RenderPipeline): the render scale
// of the 3D image, whether that image keeps light above 1 (HDR), and the renderer features in the
// order they join. The application hands it to the world's pipeline at start-up; game code that
// tunes the pipeline (the dynamic render scale) refers to the same asset, so what it writes holds
// for every scene until the process ends.
#pragma once

#include <memory>
#include <vector>

#include "engine/data/Asset.h"
#include "engine/render/RendererFeature.h"

namespace engine {

class RenderPipelineAsset : public Asset {
 public:
  static constexpr float kMinRenderScale = 0.1f;
  static constexpr float kMaxRenderScale = 2.0f;

  float RenderScale() const { return renderScale_; }
  // Clamped to kMinRenderScale..kMaxRenderScale; takes effect at the next frame. Each call is a
  // "state" trace line "RenderPipeline.RenderScale".
  void SetRenderScale(float scale);
  bool Hdr() const { return hdr_; }
  void SetHdr(bool hdr) { hdr_ = hdr; }

  const std::vector<std::unique_ptr<RendererFeature>>& Features() const { return features_; }
  // The first feature of that name, or null.
  RendererFeature* FindFeature(std::string_view name) const;
  template <class T>
  T* FindFeature() const {
    for (auto& f : features_)
      if (auto* t = dynamic_cast<T*>(f.get())) return t;
    return nullptr;
  }
  void AddFeature(std::unique_ptr<RendererFeature> feature) { features_.push_back(std::move(feature)); }

  // "renderScale" (0.1 to 2), "hdr", "features".
  void Visit(FieldVisitor& v);

 private:
  float renderScale_ = 1.0f;
  bool hdr_ = false;
  std::vector<std::unique_ptr<RendererFeature>> features_;
};

}  // namespace engine
