/*
 * Moves a content rectangle behind a viewport by changing its anchored position. A drag records
 * its starting point, and each move places the content relative to that start. OnLateFrame
 * measures the speed during the drag and, after release, uses it to glide or spring back. Both
 * paths rely on Offset to learn how far the content has left its bounds, and on SetContentPosition
 * to leave locked axes alone.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/RefField.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Past the end the content follows the finger less and less.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // Grows with the overshoot but stays below the view size: 100 past the end of a 200 view gives
  // about 43.
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}
}  // namespace

RectTransform* ScrollRect::Viewport() const {
  return viewport_ ? viewport_.Get() : GetComponent<RectTransform>();
}

// Returns the correction, in reference units, that would bring the content back to its bounds
// after a move by delta. With the view at 0 to 100, content at 20 to 220 and scale 2, the left gap
// of 20 pixels gives -10. Zero means nothing to correct.
Vector2 ScrollRect::Offset(Vector2 delta) const {
  RectTransform* content = content_.Get();
  RectTransform* view = Viewport();
  if (!content || !view || movementType_ == MovementType::Unrestricted) return Vector2::Zero();
  UiRect c = content->ScreenRect(), v = view->ScreenRect();
  Vector2 scale = content->PixelScale();
  Vector2 offset;
  for (int axis = 0; axis < 2; ++axis) {
    if ((axis == 0 && !horizontal_) || (axis == 1 && !vertical_)) continue;
    float s = axis == 0 ? scale.x : scale.y;
    if (s == 0) continue;
    float cMin = (axis == 0 ? c.x : c.y) + delta[axis] * s;
    float cMax = (axis == 0 ? c.XMax() : c.YMax()) + delta[axis] * s;
    float vMin = axis == 0 ? v.x : v.y, vMax = axis == 0 ? v.XMax() : v.YMax();
    // Content shorter than the view sits at the start: the left, or the top.
    if (cMax - cMin < vMax - vMin) {
      if (axis == 0) cMax = cMin + (vMax - vMin);
      else cMin = cMax - (vMax - vMin);
    }
    float px = 0;
    if (cMin > vMin) px = vMin - cMin;
    else if (cMax < vMax) px = vMax - cMax;
    offset[axis] = px / s;
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vector2 p) {
  RectTransform* content = content_.Get();
  if (!content) return;
  Vector2 now = content->AnchoredPosition();
  if (!horizontal_) p.x = now.x;
  if (!vertical_) p.y = now.y;
  content->SetAnchoredPosition(p);
}

// Runs from 0 at the left or bottom to 1 at the right or top, and goes outside that range while
// overstretched. An axis with nothing to scroll reports the left or the top.
Vector2 ScrollRect::NormalizedPosition() const {
  RectTransform* content = content_.Get();
  RectTransform* view = Viewport();
  if (!content || !view) return {0, 1};
  UiRect c = content->ScreenRect(), v = view->ScreenRect();
  Vector2 out{0, 1};
  if (c.width > v.width) out.x = (v.x - c.x) / (c.width - v.width);
  if (c.height > v.height) out.y = (v.y - c.y) / (c.height - v.height);
  return out;
}

// Without this, the speed of an earlier glide would blend into the new drag.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = Vector2::Zero(); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* view = Viewport();
  if (!content_ || !view) return;
  dragging_ = true;
  // From where the pointer was a frame ago, so the move that crossed the drag threshold counts.
  pointerStart_ = view->ScreenToLocal(e.position - e.delta);
  contentStart_ = content_->AnchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* view = Viewport();
  if (!dragging_ || !content_ || !view) return;
  // Measured from the start of the drag rather than added up per event, so rubber-band damping
  // does not accumulate.
  Vector2 delta = view->ScreenToLocal(e.position) - pointerStart_;
  Vector2 position = contentStart_ + delta;
  Vector2 offset = Offset(position - content_->AnchoredPosition());
  // First snaps to the edge; elastic movement then gives back a damped part. An offset of -100 in
  // a 200 view puts the content about 43 past the edge.
  position += offset;
  if (movementType_ == MovementType::Elastic) {
    UiRect v = view->Rect();
    if (offset.x != 0) position.x -= RubberDelta(offset.x, v.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, v.height);
  }
  SetContentPosition(position);
}

// Keeps velocity_, which OnLateFrame turns into the glide.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnCreate() {
  // The viewport clips what scrolls inside it.
  if (RectTransform* view = Viewport(); view && !view->GetComponent<RectMask>()) view->Object().AddComponent<RectMask>();
}

void ScrollRect::OnLateFrame() {
  RectTransform* content = content_.Get();
  if (!content) return;
  float dt = Time::UnscaledDeltaTime();
  // Also protects the division by dt below.
  if (dt <= 0) return;
  Vector2 offset = Offset(Vector2::Zero());
  Vector2 position = content->AnchoredPosition();
  if (!dragging_ && (offset != Vector2::Zero() || velocity_ != Vector2::Zero())) {
    for (int axis = 0; axis < 2; ++axis) {
      // Past the edge the spring takes over from inertia, starting with the current speed so the
      // motion has no jump.
      if (movementType_ == MovementType::Elastic && offset[axis] != 0) {
        float speed = velocity_[axis];
        float smooth = elasticity_;
        position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, smooth, INFINITY, dt);
        if (std::fabs(speed) < 1) speed = 0;
        velocity_[axis] = speed;
      } else if (inertia_) {
        // The rate is the share of speed kept per second. Raising it to dt makes two frames of
        // half a second slow the glide as much as one full second.
        velocity_[axis] *= std::pow(decelerationRate_, dt);
        // Exponential decay never reaches zero, so slow motion is cut off here.
        if (std::fabs(velocity_[axis]) < 1) velocity_[axis] = 0;
        position[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0;
      }
    }
    // Clamped content is pulled back within the same frame, before the position is written.
    if (movementType_ == MovementType::Clamped) position += Offset(position - content->AnchoredPosition());
    SetContentPosition(position);
  }
  if (dragging_ && inertia_ && hasPrevious_) {
    Vector2 v = (content->AnchoredPosition() - previousPosition_) / dt;
    // Smooths uneven pointer movement: at dt 0.02 the weight is 0.2, so 10 units moved from rest
    // give 100 rather than 500. Holding still before release lets the speed fade.
    velocity_ = Vector2::Lerp(velocity_, v, dt * 10);
  }
  // Updated on idle frames too, so a new drag is not measured against an old position.
  previousPosition_ = content->AnchoredPosition();
  hasPrevious_ = true;
}

void ScrollRect::Visit(FieldVisitor& v) {
  v.Field("content", content_);
  v.Field("viewport", viewport_);
  v.Field("horizontal", horizontal_);
  v.Field("vertical", vertical_);
  v.Field("movementType", movementType_);
  v.Field("elasticity", elasticity_);
  v.Field("inertia", inertia_);
  v.Field("decelerationRate", decelerationRate_);
  // The negated test also rejects NaN.
  if (v.IsReading() && !(elasticity_ > 0)) {
    v.ReportError("elasticity", "must be a positive number");
    elasticity_ = 0.1f;
  }
}

}  // namespace engine
