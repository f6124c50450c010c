/*
 * Turns a finger's position over the ring into a direction vector and moves the handle to match.
 * Press and drag share one calculation in OnDrag, which stores input_ for the getters, and release
 * resets both input and handle. Snapping is applied when an axis is read, so input_ keeps the
 * analogue value.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/data/RefField.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Even a slight tilt counts as full: 0.05 gives 1.
float Snap(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }
}  // namespace

float Joystick::Horizontal() const { return snapX_ ? Snap(input_.x) : input_.x; }
float Joystick::Vertical() const { return snapY_ ? Snap(input_.y) : input_.y; }

void Joystick::OnPointerDown(PointerEventData& e) { OnDrag(e); }

// Without the threshold, small movements steer at once.
void Joystick::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Joystick::OnDrag(PointerEventData& e) {
  RectTransform* ring = background_.Get();
  if (!ring) return;
  UiRect r = ring->ScreenRect();
  Vector2 radius{r.width * 0.5f, r.height * 0.5f};
  // An empty ring would mean dividing by zero, so the last input is kept.
  if (radius.x <= 0 || radius.y <= 0) return;
  Vector2 offset = e.position - r.Center();
  Vector2 input{offset.x / radius.x, offset.y / radius.y};
  // The unused axis is cleared before measuring, so movement along it can't get past the dead
  // zone.
  if (axisOptions_ == AxisOptions::Horizontal) input.y = 0;
  if (axisOptions_ == AxisOptions::Vertical) input.x = 0;
  float length = input.Magnitude();
  if (length <= deadZone_) {
    input = Vector2::Zero();
  } else if (length > 1) {
    // A finger 150 right of the centre of a ring 200 wide gives 1.5, cut to 1 with the direction
    // kept.
    input = input / length;
  }
  input_ = input;
  if (RectTransform* handle = handle_.Get()) {
    // The handle moves in the ring's own units, so a scaled ring moves it as far on screen.
    UiRect local = ring->Rect();
    // With a ring 200 wide and a handle range of 0.5, full input moves the handle 50 units.
    handle->SetAnchoredPosition({input.x * local.width * 0.5f * handleRange_, input.y * local.height * 0.5f * handleRange_});
  }
}

void Joystick::OnPointerUp(PointerEventData&) { ResetInput(); }

void Joystick::ResetInput() {
  input_ = Vector2::Zero();
  if (RectTransform* handle = handle_.Get()) handle->SetAnchoredPosition(Vector2::Zero());
}

void Joystick::PlaceBackgroundAt(Vector2 screenPoint) {
  if (RectTransform* ring = background_.Get()) ring->SetAnchoredPosition(ring->AnchoredPositionAt(screenPoint));
}

void Joystick::Visit(FieldVisitor& v) {
  v.Field("handleRange", handleRange_);
  v.Field("deadZone", deadZone_);
  v.Field("axisOptions", axisOptions_);
  v.Field("snapX", snapX_);
  v.Field("snapY", snapY_);
  v.Field("background", background_);
  v.Field("handle", handle_);
  if (!v.IsReading()) return;
  // The negated comparison also catches NaN.
  if (!(handleRange_ >= 0) || !std::isfinite(handleRange_)) {
    v.ReportError("handleRange", "must be 0 or more");
    handleRange_ = 1;
  }
  if (!(deadZone_ >= 0 && deadZone_ < 1)) {
    v.ReportError("deadZone", "must be from 0 to below 1");
    deadZone_ = 0;
  }
}

}  // namespace engine
