// Project settings from assets/project.json: the 32 named layers, the tags, which layers collide,
// the fixed step, whether queries hit triggers, the interface's reference resolution, the first
// scene and the renderer's art features. A plain data object; the application hands the physics part
// to the physics world and the rendering part to the pipeline.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Vector2.h"
#include "engine/data/DataError.h"
#include "engine/data/JsonText.h"
#include "engine/render/RenderFeatureSettings.h"

namespace engine {

class ProjectSettings {
 public:
  static constexpr int kLayerCount = 32;

  ProjectSettings();

  // Reads project.json's parsed text; `file` names it in errors. On error the settings stay as they were.
  bool Read(const Json& json, const std::string& file, std::vector<DataError>& errors);

  // Layer index by name, or -1. Empty slots have no name.
  int LayerIndex(std::string_view name) const;
  const std::string& LayerName(int layer) const;
  const std::array<std::string, kLayerCount>& Layers() const { return layers_; }
  bool HasTag(std::string_view tag) const;
  const std::vector<std::string>& Tags() const { return tags_; }
  bool LayersCollide(int a, int b) const;
  // The layers that layer `layer` collides with, one bit per layer.
  uint32_t CollisionMask(int layer) const;
  float FixedTimestep() const { return fixedTimestep_; }
  bool QueriesHitTriggers() const { return queriesHitTriggers_; }
  Vector2 ReferenceResolution() const { return referenceResolution_; }
  const std::string& FirstScene() const { return firstScene_; }
  // The interface's default font file: empty for the system's DejaVu Sans; relative to the assets.
  const std::string& FontPath() const { return fontPath_; }
  // Shadows, sky ambient, tone mapping, bloom and the slow-motion look ("rendering").
  const RenderFeatureSettings& Rendering() const { return rendering_; }

 private:
  std::array<std::string, kLayerCount> layers_;
  std::vector<std::string> tags_;
  std::array<uint32_t, kLayerCount> collisionMasks_;
  float fixedTimestep_ = 0.02f;
  bool queriesHitTriggers_ = true;
  Vector2 referenceResolution_{1080, 1920};
  std::string firstScene_;
  std::string fontPath_;
  RenderFeatureSettings rendering_;
};

}  // namespace engine
