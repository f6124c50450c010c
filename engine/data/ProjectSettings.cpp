/*
 * Turns parsed project.json into the settings the engine queries, and answers lookups by layer and
 * tag. Read fills a plain file struct, checks it into a scratch settings object and moves that
 * over the live one only if it added no error. Layer names are stored before the collision pairs,
 * since the pairs are looked up by name in the scratch object.
 */
#include "engine/data/ProjectSettings.h"

#include <algorithm>

#include "engine/data/JsonReader.h"

namespace engine {
namespace {
// project.json as written; checked and turned into lookups by Read.
struct ProjectFile {
  std::vector<std::string> layers;
  std::vector<std::string> tags;
  std::vector<std::vector<std::string>> ignoredCollisions;
  float fixedTimestep = 0.02f;
  bool queriesHitTriggers = true;
  Vector2 referenceResolution{1080, 1920};
  std::string firstScene;
  std::string font;
  RenderFeatureSettings rendering;

  // Error paths start with these names: Read tests for "/layers", so renaming that field means
  // changing the test too.
  void Visit(FieldVisitor& v) {
    v.Field("layers", layers);
    v.Field("tags", tags);
    v.Field("ignoredCollisions", ignoredCollisions);
    v.Field("fixedTimestep", fixedTimestep);
    v.Field("queriesHitTriggers", queriesHitTriggers);
    v.Field("referenceResolution", referenceResolution);
    v.Field("firstScene", firstScene);
    v.Field("font", font);
    v.Field("rendering", rendering);
  }
};
}  // namespace

ProjectSettings::ProjectSettings() {
  layers_[0] = "Default";
  // All bits set: each layer collides with all 32, itself included, until a pair clears a bit.
  collisionMasks_.fill(0xFFFFFFFFu);
}

bool ProjectSettings::Read(const Json& json, const std::string& file, std::vector<DataError>& errors) {
  ProjectFile f;
  JsonReadOptions options;
  options.reportUnknownFields = true;
  options.finiteOnly = true;
  JsonReader reader(json, options);
  reader.ReadObject(f);
  // Counted before the reader's errors are copied, so those fail the read while errors the caller
  // already held do not.
  size_t before = errors.size();
  for (const FieldError& e : reader.Errors()) errors.push_back({file, e.path, e.reason});
  auto error = [&](std::string path, std::string reason) { errors.push_back({file, std::move(path), std::move(reason)}); };

  // Layers that did not read would make every pair naming them an echo of that one error.
  bool layersRead = std::none_of(reader.Errors().begin(), reader.Errors().end(), [](const FieldError& e) {
    return e.path == "/layers" || e.path.starts_with("/layers/");
  });

  ProjectSettings s;
  if (f.layers.size() > kLayerCount) error("/layers", "at most 32 layers");
  for (size_t i = 0; i < f.layers.size() && i < kLayerCount; ++i) {
    const std::string& name = f.layers[i];
    // Only earlier slots are searched, so ["A","B","A"] is reported once, at /layers/2. Empty
    // names may repeat as unused slots.
    if (!name.empty() && std::find(f.layers.begin(), f.layers.begin() + i, name) != f.layers.begin() + i)
      error("/layers/" + std::to_string(i), "layer '" + name + "' is named twice");
    s.layers_[i] = name;
  }
  if (f.layers.empty()) s.layers_[0] = "Default";
  s.tags_ = f.tags;
  for (size_t i = 0; i < f.ignoredCollisions.size(); ++i) {
    const auto& pair = f.ignoredCollisions[i];
    std::string path = "/ignoredCollisions/" + std::to_string(i);
    if (pair.size() != 2) {
      error(path, "expected a pair of layer names");
      continue;
    }
    if (!layersRead) continue;
    int a = s.LayerIndex(pair[0]), b = s.LayerIndex(pair[1]);
    if (a < 0) error(path + "/0", "unknown layer '" + pair[0] + "'");
    if (b < 0) error(path + "/1", "unknown layer '" + pair[1] + "'");
    if (a < 0 || b < 0) continue;
    // Clearing both directions keeps the masks symmetric: for layers 3 and 5, mask 3 becomes
    // 0xFFFFFFDF and mask 5 becomes 0xFFFFFFF7.
    s.collisionMasks_[a] &= ~(1u << b);
    s.collisionMasks_[b] &= ~(1u << a);
  }
  // The negated range also rejects NaN, which fails both comparisons.
  if (!(f.fixedTimestep > 0.0001f && f.fixedTimestep <= 1.0f)) error("/fixedTimestep", "expected a step between 0.0001 and 1 s");
  if (!(f.referenceResolution.x >= 1 && f.referenceResolution.y >= 1))
    error("/referenceResolution", "expected a width and height of at least 1");
  for (const RenderFeatureSettings::Problem& p : f.rendering.Check()) error("/rendering" + p.path, p.reason);
  s.fixedTimestep_ = f.fixedTimestep;
  s.queriesHitTriggers_ = f.queriesHitTriggers;
  s.referenceResolution_ = f.referenceResolution;
  s.firstScene_ = f.firstScene;
  s.fontPath_ = f.font;
  s.rendering_ = f.rendering;
  // The whole object is replaced, so nothing from an earlier Read carries over.
  if (errors.size() != before) return false;
  *this = std::move(s);
  return true;
}

int ProjectSettings::LayerIndex(std::string_view name) const {
  // Unused slots hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (layers_[i] == name) return i;
  return -1;
}

const std::string& ProjectSettings::LayerName(int layer) const {
  // Static, so the returned reference outlives the call.
  static const std::string none;
  return layer >= 0 && layer < kLayerCount ? layers_[layer] : none;
}

bool ProjectSettings::HasTag(std::string_view tag) const {
  return tag == "Untagged" || std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

bool ProjectSettings::LayersCollide(int a, int b) const {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  // The range check above keeps the shift within 0 to 31.
  return (collisionMasks_[a] >> b) & 1u;
}

uint32_t ProjectSettings::CollisionMask(int layer) const {
  return layer >= 0 && layer < kLayerCount ? collisionMasks_[layer] : 0;
}

}  // namespace engine
