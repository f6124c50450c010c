/*
 * Derives the canvas scale from the screen size, the reference resolution and the match value, and
 * caches it with a layout stamp. ScaleFactor goes through LayoutStamp, which renews both when one
 * of those inputs has changed. The setters refuse or clamp bad values and Visit replaces them
 * after loading, so ComputeScale can divide by the reference size.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutClock.h"

namespace engine {

void Canvas::SetSortOrder(int order) {
  sortOrder_ = order;
  TouchInterface();
}

void Canvas::SetReferenceResolution(Vector2 r) {
  // Written as a negated test so that NaN is refused along with zero and negatives.
  if (!(r.x > 0) || !(r.y > 0)) return;
  referenceResolution_ = r;
  TouchInterface();
}

void Canvas::SetMatchWidthOrHeight(float m) {
  if (std::isnan(m)) return;
  match_ = std::clamp(m, 0.0f, 1.0f);
  TouchInterface();
}

Vector2 Canvas::ScreenSize() { return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}; }

float Canvas::ScaleFactor() const {
  LayoutStamp();
  return scale_;
}

float Canvas::ComputeScale() const {
  Vector2 screen = ScreenSize();
  // A screen without area would put log2 of zero into the blend.
  if (screen.x <= 0 || screen.y <= 0) return 1.0f;
  // Blending in log space keeps a half match symmetric: 2x wider and 2x shorter cancel out.
  float w = std::log2(screen.x / referenceResolution_.x);
  float h = std::log2(screen.y / referenceResolution_.y);
  // Match 0 follows the width and 1 the height. At twice the reference width and equal height, the
  // scale is 2 at match 0, about 1.41 at 0.5 and 1 at match 1.
  return std::exp2(w + (h - w) * match_);
}

uint64_t Canvas::LayoutStamp() const {
  Vector2 screen = ScreenSize();
  const float key[5] = {screen.x, screen.y, referenceResolution_.x, referenceResolution_.y, match_};
  if (!std::equal(key, key + 5, stampedKey_)) {
    std::copy(key, key + 5, stampedKey_);
    stamp_ = NextLayoutStamp();
    scale_ = ComputeScale();
  }
  return stamp_;
}

bool Canvas::IsRoot() const {
  // Starts at the parent, so the canvas does not count itself.
  for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (t->Object().GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::Visit(FieldVisitor& v) {
  v.Field("sortOrder", sortOrder_);
  v.Field("referenceResolution", referenceResolution_);
  v.Field("matchWidthOrHeight", match_);
  if (!v.IsReading()) return;
  TouchInterface();
  if (!(referenceResolution_.x > 0) || !(referenceResolution_.y > 0)) {
    v.ReportError("referenceResolution", "must be two positive numbers");
    referenceResolution_ = {1080, 1920};
  }
  if (!(match_ >= 0 && match_ <= 1)) {
    v.ReportError("matchWidthOrHeight", "must be between 0 and 1");
    match_ = 0.5f;
  }
}

void Canvas::OnEnable() { EventSystem::Attach(Object().GetWorld(), *this); }

void Canvas::OnDisable() { EventSystem::Detach(Object().GetWorld(), *this); }

}  // namespace engine
