/*
 * Turns the stored points into a world-space strip that BuildStrip makes into a mesh, and computes
 * bounds that contain it. Both apply the object's transform only when the points are local.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

LineRenderer::LineRenderer() : RibbonRenderer("Line") {}

void LineRenderer::SetPositionCount(int count) {
  Vector3 fill = positions_.empty() ? Vector3::Zero() : positions_.back();
  positions_.resize(static_cast<size_t>(std::max(count, 0)), fill);
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return Vector3::Zero();
  return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= PositionCount()) return;
  positions_[static_cast<size_t>(index)] = position;
}

const Mesh& LineRenderer::BuildMesh(const RibbonView& view) {
  strip_.clear();
  Matrix4x4 toWorld = useWorldSpace_ ? Matrix4x4::Identity() : GetTransform().LocalToWorldMatrix();
  for (const Vector3& p : positions_) {
    RibbonPoint& r = strip_.emplace_back();
    r.position = useWorldSpace_ ? p : toWorld.MultiplyPoint3x4(p);
  }
  // Two points can't enclose anything, so a loop needs three. Closing repeats the first point:
  // three points become four strip entries.
  bool closed = loop_ && strip_.size() > 2;
  if (closed) strip_.push_back(strip_.front());
  return BuildStrip(view, nullptr, closed);
}

Bounds LineRenderer::WorldBounds() const {
  if (positions_.empty()) return Renderer::WorldBounds();
  Matrix4x4 toWorld = useWorldSpace_ ? Matrix4x4::Identity() : GetTransform().LocalToWorldMatrix();
  // Starts from the first point, as a default box would pull the world origin into the bounds.
  Bounds b(toWorld.MultiplyPoint3x4(positions_[0]), Vector3::Zero());
  for (const Vector3& p : positions_) b.Encapsulate(toWorld.MultiplyPoint3x4(p));
  float widest = std::max({WidthAt(0.0f), WidthAt(0.5f), WidthAt(1.0f)});
  // A curve may peak at a key between the three samples above, so the keys are checked too.
  for (const Keyframe& k : WidthCurve().Keys()) widest = std::max(widest, k.value * WidthMultiplier());
  // The strip turns with the camera, so half the widest width is added on every axis: a width of
  // 0.4 grows each side by 0.2.
  b.extents += Vector3::One() * (std::fabs(widest) * 0.5f);
  return b;
}

void LineRenderer::Visit(FieldVisitor& v) {
  v.Field("positions", positions_);
  v.Field("useWorldSpace", useWorldSpace_);
  v.Field("loop", loop_);
  VisitRibbonFields(v);
  Renderer::Visit(v);
}

}  // namespace engine
