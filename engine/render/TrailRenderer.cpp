/*
 * Records where the object has been and turns those points into a ribbon whose look runs over
 * their age. Each late frame drops expired points and may add one; building the mesh then measures
 * ages against the time of that last recording. Points are stored oldest first, while the strip is
 * built newest first.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

TrailRenderer::TrailRenderer() : RibbonRenderer("Trail") {}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return Vector3::Zero();
  return points_[static_cast<size_t>(index)].position;
}

void TrailRenderer::Record(double now) {
  now_ = now;
  double oldest = now - static_cast<double>(time_);
  // Points are in time order, so the first live one ends the expired run: with a life of 5 at time
  // 12, points stamped before 7 go.
  auto alive = std::find_if(points_.begin(), points_.end(), [&](const TrailPoint& p) { return p.time >= oldest; });
  points_.erase(points_.begin(), alive);
  if (!emitting_) return;
  Vector3 here = GetTransform().Position();
  // Measured from the last recorded point, not the last frame, so slow movement adds up until it
  // is far enough.
  if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance_)
    points_.push_back({here, now});
}

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  // Otherwise the trail would stretch from where the object was disabled to where it comes back.
  points_.clear();
}

void TrailRenderer::OnDisable() {
  Renderer::OnDisable();
  points_.clear();
}

void TrailRenderer::OnLateFrame() { Record(Object().GetWorld().GetTime().time); }

const Mesh& TrailRenderer::BuildMesh(const RibbonView& view) {
  strip_.clear();
  // Keeps ageOf from dividing by zero when the life is zero or negative.
  float life = std::max(time_, 1e-6f);
  auto ageOf = [&](double t) { return Clamp01(static_cast<float>((now_ - t) / life)); };
  ages_.clear();
  // Newest first, so the strip starts at the object.
  if (emitting_) {
    Vector3 head = GetTransform().Position();
    // A head exactly on the newest point would only add a segment of no length.
    if (points_.empty() || !(points_.back().position == head)) {
      strip_.emplace_back().position = head;
      ages_.push_back(0.0f);
    }
  }
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
    strip_.emplace_back().position = it->position;
    ages_.push_back(ageOf(it->time));
  }
  return BuildStrip(view, &ages_, false);
}

Bounds TrailRenderer::WorldBounds() const {
  Vector3 head = GetTransform().Position();
  Bounds b(head, Vector3::Zero());
  for (const TrailPoint& p : points_) b.Encapsulate(p.position);
  float widest = std::max(std::fabs(WidthAt(0.0f)), std::fabs(WidthAt(1.0f)));
  // The curve can be wider at a key in the middle than at either end.
  for (const Keyframe& k : WidthCurve().Keys()) widest = std::max(widest, std::fabs(k.value * WidthMultiplier()));
  b.extents += Vector3::One() * (widest * 0.5f);
  return b;
}

void TrailRenderer::Visit(FieldVisitor& v) {
  v.Field("time", time_);
  v.Field("minVertexDistance", minVertexDistance_);
  v.Field("emitting", emitting_);
  VisitRibbonFields(v);
  Renderer::Visit(v);
}

}  // namespace engine
