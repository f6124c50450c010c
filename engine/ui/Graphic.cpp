/*
 * Draws a plain coloured quad over the screen rectangle and tests points against that same
 * rectangle. Without a RectTransform both do nothing. Changing the raycast flag, by setter or by
 * loading, notifies the interface.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/LayoutClock.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"

namespace engine {

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

engine::Color Graphic::DrawColor(float alpha) const {
  engine::Color c = color_ * tint_;
  // Group alpha multiplies the graphic's own: 0.5 under a 0.5 group, with a white tint, draws at
  // 0.25.
  c.a *= alpha;
  return c;
}

void Graphic::Populate(UiMesh& mesh, float alpha) {
  if (RectTransform* rt = GetRectTransform()) mesh.AddQuad(nullptr, rt->ScreenRect(), {0, 0, 1, 1}, DrawColor(alpha));
}

void Graphic::SetRaycastTarget(bool on) {
  raycastTarget_ = on;
  TouchInterface();
}

bool Graphic::HitTest(Vector2 p) const {
  RectTransform* rt = GetRectTransform();
  return rt && rt->ScreenRect().Contains(p);
}

void Graphic::Visit(FieldVisitor& v) {
  v.Field("color", color_);
  v.Field("raycastTarget", raycastTarget_);
  if (v.IsReading()) TouchInterface();
}

}  // namespace engine
