#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace engine {

TrailRenderer::TrailRenderer() : mesh_(std::make_unique<Mesh>("Trail")) { mesh_->MarkDynamic(); }

float TrailRenderer::WidthAt(float age) const {
  if (widthCurve_.Length() > 0) return widthCurve_.Evaluate(age) * widthMultiplier_;
  return (startWidth_ + (endWidth_ - startWidth_) * Clamp01(age)) * widthMultiplier_;
}

void TrailRenderer::SetStartColor(Color c) {
  Color end = colorGradient_.Evaluate(1.0f);
  colorGradient_.SetKeys({{c, 0.0f}, {end, 1.0f}}, {{c.a, 0.0f}, {end.a, 1.0f}});
}

void TrailRenderer::SetEndColor(Color c) {
  Color start = colorGradient_.Evaluate(0.0f);
  colorGradient_.SetKeys({{start, 0.0f}, {c, 1.0f}}, {{start.a, 0.0f}, {c.a, 1.0f}});
}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return Vector3::Zero();
  return points_[static_cast<size_t>(index)].position;
}

void TrailRenderer::Record(double now) {
  now_ = now;
  double oldest = now - static_cast<double>(time_);
  auto alive = std::find_if(points_.begin(), points_.end(), [&](const TrailPoint& p) { return p.time >= oldest; });
  points_.erase(points_.begin(), alive);
  if (!emitting_) return;
  Vector3 here = GetTransform().Position();
  if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance_)
    points_.push_back({here, now});
}

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  points_.clear();
}

void TrailRenderer::OnDisable() {
  Renderer::OnDisable();
  points_.clear();
}

void TrailRenderer::OnLateFrame() { Record(Object().GetWorld().GetTime().time); }

const Mesh& TrailRenderer::BuildMesh(const RibbonView& view) {
  ribbon_.clear();
  float life = std::max(time_, 1e-6f);
  auto ageOf = [&](double t) { return Clamp01(static_cast<float>((now_ - t) / life)); };
  ages_.clear();
  // Newest first, so the strip starts at the object.
  if (emitting_) {
    Vector3 head = GetTransform().Position();
    if (points_.empty() || !(points_.back().position == head)) {
      ribbon_.emplace_back().position = head;
      ages_.push_back(0.0f);
    }
  }
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
    ribbon_.emplace_back().position = it->position;
    ages_.push_back(ageOf(it->time));
  }
  RibbonBuilder::TexCoords(ribbon_, textureMode_, along_);
  for (size_t i = 0; i < ribbon_.size(); ++i) {
    ribbon_[i].width = WidthAt(ages_[i]);
    ribbon_[i].color = Color32::FromColor(colorGradient_.Evaluate(ages_[i]));
  }
  Vector3 facing = -GetTransform().Forward();
  builder_.Build(ribbon_, view, alignment_ == LineAlignment::TransformZ ? &facing : nullptr, false, *mesh_);
  return *mesh_;
}

Bounds TrailRenderer::WorldBounds() const {
  Vector3 head = GetTransform().Position();
  Bounds b(head, Vector3::Zero());
  for (const TrailPoint& p : points_) b.Encapsulate(p.position);
  float widest = std::max(std::fabs(WidthAt(0.0f)), std::fabs(WidthAt(1.0f)));
  for (const Keyframe& k : widthCurve_.Keys()) widest = std::max(widest, std::fabs(k.value * widthMultiplier_));
  b.extents += Vector3::One() * (widest * 0.5f);
  return b;
}

void TrailRenderer::Submit(DrawList& list, const Camera& camera) {
  if (points_.empty()) return;
  const Mesh& mesh = BuildMesh(RibbonView::Of(camera));
  if (mesh.IndexCount() == 0) return;
  for (auto& material : materials_)
    if (material) list.Add(*mesh_, *material, Matrix4x4::Identity());
}

void TrailRenderer::Visit(FieldVisitor& v) {
  v.Field("time", time_);
  v.Field("minVertexDistance", minVertexDistance_);
  v.Field("emitting", emitting_);
  v.Field("startWidth", startWidth_);
  v.Field("endWidth", endWidth_);
  v.Field("widthCurve", widthCurve_);
  v.Field("widthMultiplier", widthMultiplier_);
  v.Field("colorGradient", colorGradient_);
  v.Field("textureMode", textureMode_);
  v.Field("alignment", alignment_);
  Renderer::Visit(v);
}

}  // namespace engine
