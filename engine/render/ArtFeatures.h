// The art features project.json's "rendering" block switches: each enabled one joins the pipeline
// as its own renderer feature (found again by name: Pipeline::Features()).
#pragma once

#include "engine/render/RenderFeatureSettings.h"

namespace engine {

class Pipeline;
class RendererFeature;

// Adds the enabled features, or refreshes the settings of those already there (and removes the
// ones now switched off).
void ApplyArtFeatures(Pipeline& pipeline, const RenderFeatureSettings& settings);

// A feature of the pipeline by its name; null when it has none.
RendererFeature* FindFeature(const Pipeline& pipeline, const char* name);

}  // namespace engine
