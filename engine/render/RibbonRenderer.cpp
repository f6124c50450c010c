/*
 * Turns the points a subclass has put in strip_ into a coloured, textured mesh for one view at a
 * time. Submit checks HasStrip and asks BuildMesh for the camera's view; BuildStrip does the
 * shared part, filling u, width and colour in place before the builder writes mesh_. That one mesh
 * is refilled on the next build, so a returned reference shows the latest view.
 */
#include "engine/render/RibbonRenderer.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

RibbonRenderer::RibbonRenderer(const char* meshName) : mesh_(std::make_unique<Mesh>(meshName)) { mesh_->MarkDynamic(); }

float RibbonRenderer::WidthAt(float t) const {
  if (widthCurve_.Length() > 0) return widthCurve_.Evaluate(t) * widthMultiplier_;
  // This blend clamps t, while the curve above gets it as it is. Widths 1 to 0 with multiplier 2
  // give 1.5 at t = 0.25.
  return (startWidth_ + (endWidth_ - startWidth_) * Clamp01(t)) * widthMultiplier_;
}

void RibbonRenderer::SetStartColor(Color c) { SetEnds(c, EndColor()); }
void RibbonRenderer::SetEndColor(Color c) { SetEnds(StartColor(), c); }

void RibbonRenderer::SetEnds(Color start, Color end) {
  colorGradient_.SetKeys({{start, 0.0f}, {end, 1.0f}}, {{start.a, 0.0f}, {end.a, 1.0f}});
}

const Mesh& RibbonRenderer::BuildStrip(const RibbonView& view, const std::vector<float>* ages, bool closed) {
  RibbonBuilder::TexCoords(strip_, textureMode_, along_);
  // ages needs an entry for each point, since t is indexed by point below.
  const std::vector<float>& t = ages ? *ages : along_;
  for (size_t i = 0; i < strip_.size(); ++i) {
    strip_[i].width = WidthAt(t[i]);
    strip_[i].color = Color32::FromColor(colorGradient_.Evaluate(t[i]));
  }
  Vector3 facing = -GetTransform().Forward();
  builder_.Build(strip_, view, alignment_ == LineAlignment::TransformZ ? &facing : nullptr, closed, *mesh_);
  return *mesh_;
}

void RibbonRenderer::Submit(DrawList& list, const Camera& camera) {
  if (!HasStrip()) return;
  const Mesh& mesh = BuildMesh(RibbonView::Of(camera));
  if (mesh.IndexCount() == 0) return;
  // The strip's points are used as world positions, hence the identity matrix; several materials
  // draw the same strip again.
  for (auto& material : materials_)
    if (material) list.Add(*mesh_, *material, Matrix4x4::Identity());
}

void RibbonRenderer::VisitRibbonFields(FieldVisitor& v) {
  v.Field("startWidth", startWidth_);
  v.Field("endWidth", endWidth_);
  v.Field("widthCurve", widthCurve_);
  v.Field("widthMultiplier", widthMultiplier_);
  v.Field("colorGradient", colorGradient_);
  v.Field("textureMode", textureMode_);
  v.Field("alignment", alignment_);
}

}  // namespace engine
