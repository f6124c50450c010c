/*
 * Turns anchors, pivot, position and size into a pixel rectangle, starting from the parent's
 * resolved frame or the screen. Resolve asks the parent first, so a call can climb to the root; it
 * then recomputes only if its own version, the parent's stamp or the local scale differs. A
 * recomputed frame takes a fresh stamp, which makes the children recompute in turn. The component,
 * child and parent lookups are cached too, and check themselves for staleness when called.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutClock.h"

namespace engine {

namespace {
// Starts at 1 so that a rect never resolved (resolvedPass_ 0) cannot match it.
uint64_t gPass = 1;
int gOpenPasses = 0;

// A handle that pointed at something which has since gone.
template <class T>
bool Gone(const Ref<T>& r) {
  // An empty handle is a valid cached answer ("there is none"); only one with an id and no object
  // is stale.
  return r.Id() != HandleId{} && !r;
}

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// The count catches added or removed components; the handle checks catch a part that was swapped
// for another while the count stayed the same.
const RectTransform::Parts& RectTransform::GetParts() const {
  const auto& components = Object().Components();
  bool stale = components.size() != partsComponentCount_;
  for (size_t i = 0; !stale && i < parts_.graphics.size(); ++i) stale = !parts_.graphics[i];
  for (size_t i = 0; !stale && i < parts_.groups.size(); ++i) stale = !parts_.groups[i];
  if (!stale) stale = Gone(parts_.mask) || Gone(parts_.canvas);
  if (!stale) return parts_;
  parts_ = Parts();
  for (auto& c : components) {
    if (auto* g = dynamic_cast<Graphic*>(c.get())) parts_.graphics.emplace_back(g);
    else if (auto* cg = dynamic_cast<CanvasGroup*>(c.get())) parts_.groups.emplace_back(cg);
    else if (auto* m = dynamic_cast<RectMask*>(c.get())) parts_.mask.Reset(m);
    else if (auto* cv = dynamic_cast<Canvas*>(c.get())) parts_.canvas.Reset(cv);
  }
  partsComponentCount_ = components.size();
  return parts_;
}

// Stays parallel to the transform's children, so a child without a rect transform has an empty
// entry.
const std::vector<Ref<RectTransform>>& RectTransform::ChildRects() const {
  const auto& children = GetTransform().Children();
  bool stale = children != childKeys_;
  for (size_t i = 0; !stale && i < childRects_.size(); ++i) stale = Gone(childRects_[i]);
  if (!stale) return childRects_;
  childKeys_ = children;
  childRects_.clear();
  for (Transform* t : children) childRects_.emplace_back(t->Object().GetComponent<RectTransform>());
  return childRects_;
}

// parentLooked_ is needed because a null parentKey_ is also what a parentless element has.
RectTransform* RectTransform::ParentRect() const {
  Transform* parent = GetTransform().Parent();
  if (parent != parentKey_ || !parentLooked_ || Gone(parentRect_)) {
    parentKey_ = parent;
    parentLooked_ = true;
    parentRect_.Reset(parent ? parent->Object().GetComponent<RectTransform>() : nullptr);
  }
  return parentRect_.Get();
}

// Passes may nest, hence a count. Opening and closing both move gPass on, so results from before
// or inside a pass are not trusted after it.
RectTransform::LayoutPass::LayoutPass() {
  ++gOpenPasses;
  ++gPass;
}

RectTransform::LayoutPass::~LayoutPass() {
  --gOpenPasses;
  ++gPass;
}

void RectTransform::Set(Vector2& field, Vector2 v) {
  // A NaN would poison every rect below this one; the data loader reports it, code gets a no-op.
  if (!Finite(v) || field == v) return;
  field = v;
  ++version_;
  // Any rect below may depend on this one, so those already resolved in an open pass must check
  // again.
  ++gPass;
  TouchInterface();
}

// Returns false at the top of the interface, where the frame is the screen and the scale and stamp
// come from this object's own canvas, if it has one.
bool RectTransform::ParentFrame(Frame& out) const {
  RectTransform* parent = ParentRect();
  if (parent) {
    out = parent->Resolve();
    return true;
  }
  Vector2 screen = Canvas::ScreenSize();
  out.rect = {0, 0, screen.x, screen.y};
  Canvas* canvas = GetParts().canvas.Get();
  float s = canvas ? canvas->ScaleFactor() : 1.0f;
  out.scale = {s, s};
  out.stamp = canvas ? canvas->LayoutStamp() : 0;
  return false;
}

const RectTransform::Frame& RectTransform::Resolve() const {
  if (gOpenPasses > 0 && resolvedPass_ == gPass) return frame_;
  resolvedPass_ = gPass;
  Frame parent;
  bool hasParent = ParentFrame(parent);
  Vector3 ls3 = GetTransform().LocalScale();
  Vector2 localScale{ls3.x, ls3.y};
  RectTransform* parentRect = hasParent ? ParentRect() : nullptr;
  bool sameParent = hasParent == cachedHasParent_ && (!hasParent || cachedParent_.Get() == parentRect);
  // A zero stamp means that no frame has been computed yet.
  if (cachedVersion_ == version_ && sameParent && cachedParentStamp_ == parent.stamp && cachedLocalScale_ == localScale &&
      frame_.stamp != 0) {
    return frame_;
  }
  // A root canvas fills the screen whatever its fields say.
  bool rootCanvas = !hasParent && GetParts().canvas;
  Frame f;
  if (rootCanvas) {
    f.rect = parent.rect;
    f.scale = parent.scale;
  } else {
    const UiRect& p = parent.rect;
    Vector2 s = parent.scale;
    // Example: parent x 0, width 1080, scale 2, anchors 0 and 1, size delta -24, pivot 0.5,
    // position 0. The width is 1080 - 48 = 1032, the pivot falls at 540 and the left edge at 540 -
    // 516 = 24.
    float ax0 = p.x + p.width * anchorMin_.x, ax1 = p.x + p.width * anchorMax_.x;
    float ay0 = p.y + p.height * anchorMin_.y, ay1 = p.y + p.height * anchorMax_.y;
    float w = (ax1 - ax0) + sizeDelta_.x * s.x;
    float h = (ay1 - ay0) + sizeDelta_.y * s.y;
    float px = ax0 + (ax1 - ax0) * pivot_.x + anchoredPosition_.x * s.x;
    float py = ay0 + (ay1 - ay0) * pivot_.y + anchoredPosition_.y * s.y;
    // Applied after the pivot point is fixed, so local scale grows or shrinks the rectangle around
    // its pivot.
    w *= localScale.x;
    h *= localScale.y;
    f.rect = {px - w * pivot_.x, py - h * pivot_.y, w, h};
    f.scale = {s.x * localScale.x, s.y * localScale.y};
  }
  f.stamp = NextLayoutStamp();
  frame_ = f;
  cachedVersion_ = version_;
  cachedParentStamp_ = parent.stamp;
  cachedLocalScale_ = localScale;
  cachedHasParent_ = hasParent;
  cachedParent_.Reset(parentRect);
  return frame_;
}

UiRect RectTransform::Rect() const {
  const Frame& f = Resolve();
  // The scale includes this element's local scale, so the size comes out unscaled: 1032 pixels at
  // scale 2 give 516. A zero scale yields 0 instead of a division by zero.
  float w = f.scale.x != 0 ? f.rect.width / f.scale.x : 0;
  float h = f.scale.y != 0 ? f.rect.height / f.scale.y : 0;
  return {-w * pivot_.x, -h * pivot_.y, w, h};
}

Vector2 RectTransform::ScreenToLocal(Vector2 p) const {
  const Frame& f = Resolve();
  Vector2 pivotPoint{f.rect.x + f.rect.width * pivot_.x, f.rect.y + f.rect.height * pivot_.y};
  return {f.scale.x != 0 ? (p.x - pivotPoint.x) / f.scale.x : 0, f.scale.y != 0 ? (p.y - pivotPoint.y) / f.scale.y : 0};
}

// Resolve's pivot formula solved for the anchored position, hence the parent's scale and not this
// element's own. With the anchor point at 540 and scale 2, a screen x of 600 gives 30.
Vector2 RectTransform::AnchoredPositionAt(Vector2 p) const {
  Frame parent;
  ParentFrame(parent);
  const UiRect& r = parent.rect;
  float ax = r.x + r.width * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x);
  float ay = r.y + r.height * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y);
  Vector2 s = parent.scale;
  return {s.x != 0 ? (p.x - ax) / s.x : 0, s.y != 0 ? (p.y - ay) / s.y : 0};
}

Canvas* RectTransform::GetCanvas() const { return GetComponentInParent<Canvas>(true); }

void RectTransform::Visit(FieldVisitor& v) {
  struct Named {
    const char* name;
    Vector2* field;
  } fields[] = {{"anchorMin", &anchorMin_},
                {"anchorMax", &anchorMax_},
                {"pivot", &pivot_},
                {"anchoredPosition", &anchoredPosition_},
                {"sizeDelta", &sizeDelta_}};
  for (auto& [name, field] : fields) {
    Vector2 before = *field;
    v.Field(name, *field);
    if (v.IsReading() && !Finite(*field)) {
      v.ReportError(name, "must be two finite numbers");
      *field = before;
    }
  }
  // Reading writes the fields directly, past Set, so the same invalidation is done here once for
  // all five.
  if (v.IsReading()) {
    ++version_;
    ++gPass;
    TouchInterface();
  }
}

}  // namespace engine
