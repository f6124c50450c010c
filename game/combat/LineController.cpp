/*
 * Draws one beam line by scrolling its material and rebuilding its vertices and alpha keys.
 * Enabling it resolves the shader property ids and resets the scroll, and each frame advances the
 * scroll and writes it to the material. Shape changes come separately through SetLength, which
 * calls UpdatePoints only when something differs. UpdatePoints sets the alpha keys first, because
 * the vertices are then placed from the line's own gradient.
 */
#include "game/combat/LineController.h"

#include <algorithm>
#include <array>
#include <span>

#include "engine/core/Gradient.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

void LineController::Visit(engine::FieldVisitor& v) {
  v.Field("tilingOffsetName", tilingOffsetName);
  v.Field("noiseTilingOffsetName", noiseTilingOffsetName);
  v.Field("length", length);
  v.Field("tilingOffsetBase", tilingOffsetBase);
  v.Field("tilingOffsetSpeed", tilingOffsetSpeed);
  v.Field("noiseTiling", noiseTiling);
  v.Field("noiseTilingOffsetSpeed", noiseTilingOffsetSpeed);
  v.Field("fadeInStart", fadeInStart);
  v.Field("fadeInEnd", fadeInEnd);
  v.Field("fadeOutStart", fadeOutStart);
  v.Field("fadeOutEnd", fadeOutEnd);
}

void LineController::OnEnable() {
  lineRenderer.Reset(GetComponent<engine::LineRenderer>());
  if (engine::LineRenderer* line = lineRenderer.Get()) line->SetEnabled(true);
  // Ids are resolved before WriteMaterial uses them, and again on every enable, so a changed
  // property name takes effect then.
  tilingOffsetId = engine::Shader::PropertyToId(tilingOffsetName);
  noiseTilingOffsetId = engine::Shader::PropertyToId(noiseTilingOffsetName);
  tilingOffset = tilingOffsetBase;
  // The first two components hold the tiling and the last two the offset, which starts again from
  // zero.
  noiseTilingOffset = {noiseTiling.x, noiseTiling.y, 0, 0};
  WriteMaterial();
}

void LineController::OnDisable() {
  if (engine::LineRenderer* line = lineRenderer.Get()) line->SetEnabled(false);
}

void LineController::OnFrame() {
  // Per frame, not per second: the scroll is a look, tied to the frame rate as designed.
  tilingOffset = tilingOffset + tilingOffsetSpeed;
  noiseTilingOffset = noiseTilingOffset + noiseTilingOffsetSpeed;
  WriteMaterial();
}

void LineController::WriteMaterial() {
  engine::LineRenderer* line = lineRenderer.Get();
  engine::Material* material = line ? line->SharedMaterial() : nullptr;
  if (!material) return;
  material->SetVector(tilingOffsetId, tilingOffset);
  material->SetVector(noiseTilingOffsetId, noiseTilingOffset);
}

void LineController::SetLength(float newLength, bool newFade) {
  if (newLength == length && newFade == fade) return;
  length = newLength;
  fade = newFade;
  UpdatePoints(newFade);
}

void LineController::UpdatePoints(bool withFade) {
  engine::LineRenderer* line = lineRenderer.Get();
  if (!line) return;
  const float l = length;
  // Fixed arrays: the beam is reshaped every frame it shoots, and must not allocate doing it.
  std::array<engine::GradientAlphaKey, 4> alphaKeys;
  size_t alphaCount = 0;
  // A beam of zero length gets no alpha keys, which avoids dividing by zero below.
  if (l > 0) {
    // Key times are fractions of the length, so dividing keeps the fade at a fixed distance: a
    // fadeInEnd of 1 gives 0.1 on a beam of 10 and 0.05 on a beam of 20.
    alphaKeys[alphaCount++] = {0, fadeInStart / l};
    alphaKeys[alphaCount++] = {1, fadeInEnd / l};
    if (withFade) {
      // Fade-out distances count back from the tip: with length 10, a fadeOutStart of 2 and a
      // fadeOutEnd of 0 give times 0.8 and 1. The start must be the larger for the keys to be in
      // order.
      alphaKeys[alphaCount++] = {1, 1 - fadeOutStart / l};
      alphaKeys[alphaCount++] = {0, 1 - fadeOutEnd / l};
    } else {
      alphaKeys[alphaCount++] = {1, 1};
    }
  }
  line->SetAlphaKeys(std::span(alphaKeys.data(), alphaCount));

  // The gradient keeps its key times within 0..1, so a beam shorter than its fades still has
  // every vertex on the line.
  std::array<engine::Vector3, 2 * engine::Gradient::kMaxKeys> points;
  size_t count = 0;
  auto add = [&](float time) {
    const engine::Vector3 p{0, 0, l * time};
    // Alpha and colour keys often share a time, above all 0 and 1, and a shared time must give one
    // vertex, not two at the same spot.
    const bool seen = std::any_of(points.begin(), points.begin() + count, [&](const engine::Vector3& q) { return q.z == p.z; });
    if (!seen) points[count++] = p;
  };
  for (const auto& key : line->ColorGradient().AlphaKeys()) add(key.time);
  for (const auto& key : line->ColorGradient().ColorKeys()) add(key.time);
  // Along the line, in a stable insertion sort (no buffer).
  for (size_t i = 1; i < count; ++i) {
    // Colour keys were added after the alpha keys, so the points can be out of order: z 0, 1, 8,
    // 10, 5 becomes 0, 1, 5, 8, 10 as the 5 moves past 10 and 8.
    const engine::Vector3 p = points[i];
    size_t j = i;
    for (; j > 0 && p.z < points[j - 1].z && !(p == points[j - 1]); --j) points[j] = points[j - 1];
    points[j] = p;
  }
  line->AssignPositions(std::span(points.data(), count));
}
