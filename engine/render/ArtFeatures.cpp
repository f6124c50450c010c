/*
 * Brings a pipeline's art features in line with the settings, using one template for every feature
 * type. Each is looked up by name and then added, updated or removed, so applying the same
 * settings again adds no duplicates.
 */
#include "engine/render/ArtFeatures.h"

#include <memory>
#include <string_view>

#include "engine/render/LightingFeatures.h"
#include "engine/render/Pipeline.h"
#include "engine/render/PostProcessFeatures.h"
#include "engine/render/ShadowFeature.h"

namespace engine {

namespace {

template <class Feature, class Settings>
void Apply(Pipeline& pipeline, bool enabled, const Settings& settings) {
  // The cast gives null both for an absent feature and for one of another type, so existing is
  // only used as a Feature.
  auto* existing = dynamic_cast<Feature*>(FindFeature(pipeline, Feature::kName));
  if (!enabled) {
    if (existing) pipeline.RemoveFeature(*existing);
    return;
  }
  // Updating in place keeps the feature object, and whatever it holds, across a settings change.
  if (existing) {
    existing->SetSettings(settings);
    return;
  }
  pipeline.AddFeature(std::make_shared<Feature>(settings));
}

}  // namespace

RendererFeature* FindFeature(const Pipeline& pipeline, const char* name) {
  // The string_view makes this compare characters, not addresses; the first match wins.
  for (const auto& f : pipeline.Features())
    if (f->Name() == std::string_view(name)) return f.get();
  return nullptr;
}

void ApplyArtFeatures(Pipeline& pipeline, const RenderFeatureSettings& settings) {
  // Order matters only among passes at the same point of the frame.
  Apply<ShadowFeature>(pipeline, settings.shadows.enabled, settings.shadows);
  Apply<SkyAmbientFeature>(pipeline, settings.skyAmbient.enabled, settings.skyAmbient);
  Apply<ToneMappingFeature>(pipeline, settings.toneMapping.enabled, settings.toneMapping);
  Apply<BloomFeature>(pipeline, settings.bloom.enabled, settings.bloom);
  Apply<SlowMotionLookFeature>(pipeline, settings.slowMotionLook.enabled, settings.slowMotionLook);
}

}  // namespace engine
