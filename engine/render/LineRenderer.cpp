#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

LineRenderer::LineRenderer() : mesh_(std::make_unique<Mesh>("Line")) { mesh_->MarkDynamic(); }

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

float LineRenderer::WidthAt(float t) const {
  if (widthCurve_.Length() > 0) return widthCurve_.Evaluate(t) * widthMultiplier_;
  return (startWidth_ + (endWidth_ - startWidth_) * Clamp01(t)) * widthMultiplier_;
}

void LineRenderer::SetStartColor(Color c) { SetEnds(c, EndColor()); }
void LineRenderer::SetEndColor(Color c) { SetEnds(StartColor(), c); }

void LineRenderer::SetEnds(Color start, Color end) {
  colorGradient_.SetKeys({{start, 0.0f}, {end, 1.0f}}, {{start.a, 0.0f}, {end.a, 1.0f}});
}

const Mesh& LineRenderer::BuildMesh(const RibbonView& view) {
  points_.clear();
  Matrix4x4 toWorld = useWorldSpace_ ? Matrix4x4::Identity() : GetTransform().LocalToWorldMatrix();
  for (const Vector3& p : positions_) {
    RibbonPoint& r = points_.emplace_back();
    r.position = useWorldSpace_ ? p : toWorld.MultiplyPoint3x4(p);
  }
  bool closed = loop_ && points_.size() > 2;
  if (closed) points_.push_back(points_.front());
  RibbonBuilder::TexCoords(points_, textureMode_, along_);
  for (size_t i = 0; i < points_.size(); ++i) {
    points_[i].width = WidthAt(along_[i]);
    points_[i].color = Color32::FromColor(colorGradient_.Evaluate(along_[i]));
  }
  Vector3 facing = -GetTransform().Forward();
  builder_.Build(points_, view, alignment_ == LineAlignment::TransformZ ? &facing : nullptr, closed, *mesh_);
  return *mesh_;
}

Bounds LineRenderer::WorldBounds() const {
  if (positions_.empty()) return Renderer::WorldBounds();
  Matrix4x4 toWorld = useWorldSpace_ ? Matrix4x4::Identity() : GetTransform().LocalToWorldMatrix();
  Bounds b(toWorld.MultiplyPoint3x4(positions_[0]), Vector3::Zero());
  for (const Vector3& p : positions_) b.Encapsulate(toWorld.MultiplyPoint3x4(p));
  float widest = std::max({WidthAt(0.0f), WidthAt(0.5f), WidthAt(1.0f)});
  for (const Keyframe& k : widthCurve_.Keys()) widest = std::max(widest, k.value * widthMultiplier_);
  b.extents += Vector3::One() * (std::fabs(widest) * 0.5f);
  return b;
}

void LineRenderer::Submit(DrawList& list, const Camera& camera) {
  if (positions_.size() < 2) return;
  const Mesh& mesh = BuildMesh(RibbonView::Of(camera));
  if (mesh.IndexCount() == 0) return;
  for (auto& material : materials_)
    if (material) list.Add(*mesh_, *material, Matrix4x4::Identity());
}

void LineRenderer::Visit(FieldVisitor& v) {
  v.Field("positions", positions_);
  v.Field("useWorldSpace", useWorldSpace_);
  v.Field("loop", loop_);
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
