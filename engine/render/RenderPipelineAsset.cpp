/*
 * Guards the render scale on both ways in: the setter clamps a number into range, while reading
 * reports one outside it and keeps the scale held before.
 */
#include "engine/render/RenderPipelineAsset.h"

#include <string>

#include "engine/core/MathUtil.h"
#include "engine/core/Trace.h"
#include "engine/data/OwnedObject.h"

namespace engine {

void RenderPipelineAsset::SetRenderScale(float scale) {
  if (!(scale == scale)) return;  // NaN keeps the scale
  renderScale_ = Clamp(scale, kMinRenderScale, kMaxRenderScale);
  // Headless runs draw nothing: the trace is where the scale shows.
  if (trace::Enabled()) trace::Write("state", "RenderPipeline.RenderScale", trace::Args().Add(renderScale_));
}

RendererFeature* RenderPipelineAsset::FindFeature(std::string_view name) const {
  for (auto& f : features_)
    if (f && f->Name() == name) return f.get();
  return nullptr;
}

void RenderPipelineAsset::Visit(FieldVisitor& v) {
  float scale = renderScale_;
  v.Field("renderScale", scale);
  if (v.IsReading()) {
    // Written as a negated in-range test so that NaN, which fails both comparisons, is reported
    // too.
    if (!(scale >= kMinRenderScale && scale <= kMaxRenderScale)) {
      v.ReportError("renderScale", "must be from 0.1 to 2, not " + std::to_string(scale));
    } else {
      renderScale_ = scale;
    }
  }
  v.Field("hdr", hdr_);
  v.Field("features", features_);
  if (v.IsReading()) {
    // A null entry is reported but stays in the list, so FindFeature tests each pointer before its
    // name.
    for (size_t i = 0; i < features_.size(); ++i)
      if (!features_[i]) v.ReportError("features", "entry " + std::to_string(i) + " is null, not a feature");
  }
}

}  // namespace engine
