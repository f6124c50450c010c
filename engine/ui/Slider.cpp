/*
 * Keeps a number within a range and mirrors it in the anchors of the fill and the handle. Presses
 * and drags become a fraction of the track, which SetNormalizedValue maps to the range; from
 * there, as with SetValue, everything passes through Set, which clamps, stores, redraws and then
 * notifies. Loading is the exception: Visit writes the fields directly and OnCreate brings the
 * value into line without raising an event.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/data/RefField.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Slider::SetMinValue(float v) {
  if (std::isnan(v)) return;
  minValue_ = v;
  Set(value_, true);
  // Set returns early when the value itself is unchanged, yet its fraction of the range may
  // differ, so the visuals are refreshed here too. Raising the maximum from 1 to 2 with a value of
  // 0.5 moves the fill from 0.5 to 0.25.
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  if (std::isnan(v)) return;
  maxValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetDirection(SliderDirection d) {
  direction_ = d;
  UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* r) {
  fillRect_.Reset(r);
  UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
  handleRect_.Reset(r);
  UpdateVisuals();
}

float Slider::Clamped(float v) const {
  // The minimum may be larger than the maximum, while std::clamp requires ordered bounds.
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = std::clamp(v, lo, hi);
  return wholeNumbers_ ? std::round(v) : v;
}

float Slider::NormalizedValue() const {
  // An empty range would divide by zero. An inverted one works, as both differences change sign:
  // from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  if (minValue_ == maxValue_) return 0;
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) return;
  SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::Set(float v, bool notify) {
  if (std::isnan(v)) return;
  v = Clamped(v);
  // Stops repeated events while a drag stays on the same value, and ends the recursion when a
  // listener sets the value it was just given.
  if (v == value_) return;
  value_ = v;
  // Value and visuals are up to date before the listeners run, so they can read the slider's new
  // state.
  UpdateVisuals();
  if (!notify) return;
  onValueChanged.Invoke(v);
  InvokeActions(changeActions_, MethodArg{v}, *this);
}

void Slider::UpdateVisuals() {
  float t = NormalizedValue();
  bool horizontal = direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
  bool reversed = direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
  int axis = horizontal ? 0 : 1;
  if (RectTransform* fill = fillRect_.Get()) {
    Vector2 mn = fill->AnchorMin(), mx = fill->AnchorMax();
    // Only the anchors along the sliding axis change; the other axis keeps its layout. At t = 0.25
    // a reversed fill spans 0.75 to 1 and its handle sits at 0.75.
    mn[axis] = reversed ? 1 - t : 0;
    mx[axis] = reversed ? 1 : t;
    fill->SetAnchors(mn, mx);
  }
  if (RectTransform* handle = handleRect_.Get()) {
    Vector2 mn = handle->AnchorMin(), mx = handle->AnchorMax();
    mn[axis] = mx[axis] = reversed ? 1 - t : t;
    handle->SetAnchors(mn, mx);
  }
}

void Slider::UpdateDrag(const PointerEventData& e) {
  if (!IsInteractable()) return;
  // The track is the area the handle (or the fill) moves in; the slider itself without either.
  RectTransform* track = GetComponent<RectTransform>();
  // The handle's parent is preferred over the fill's. The parent is measured, not the part,
  // because the part itself moves or resizes with the value.
  for (RectTransform* part : {handleRect_.Get(), fillRect_.Get()}) {
    if (!part) continue;
    Transform* parent = part->GetTransform().Parent();
    if (RectTransform* p = parent ? parent->Object().GetComponent<RectTransform>() : nullptr) {
      track = p;
      break;
    }
  }
  if (!track) return;
  UiRect r = track->ScreenRect();
  bool horizontal = direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
  bool reversed = direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
  float length = horizontal ? r.width : r.height;
  if (length <= 0) return;
  // With a track starting at x = 100 and 200 wide, a pointer at 150 gives 0.25, or 0.75 when
  // reversed. Positions beyond the ends are clamped by SetNormalizedValue.
  float t = horizontal ? (e.position.x - r.x) / length : (e.position.y - r.y) / length;
  SetNormalizedValue(reversed ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  UpdateDrag(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& e) { UpdateDrag(e); }

void Slider::OnCreate() {
  Selectable::OnCreate();
  if (onValueChanged.Name().empty()) onValueChanged.SetName(Object().Name() + ".onValueChanged");
  value_ = Clamped(value_);
  UpdateVisuals();
}

void Slider::Visit(FieldVisitor& v) {
  Selectable::Visit(v);
  v.Field("minValue", minValue_);
  v.Field("maxValue", maxValue_);
  v.Field("wholeNumbers", wholeNumbers_);
  v.Field("value", value_);
  v.Field("direction", direction_);
  v.Field("fillRect", fillRect_);
  v.Field("handleRect", handleRect_);
  // The data key fills the scene-bound actions, not the Event member of the same name.
  v.Field("onValueChanged", changeActions_);
  if (!v.IsReading()) return;
  // Reading bypasses the NaN checks in the setters, so bad numbers are reported and replaced with
  // 0 before OnCreate clamps the value.
  for (auto [name, f] : {std::pair{"minValue", &minValue_}, std::pair{"maxValue", &maxValue_}, std::pair{"value", &value_}}) {
    if (!std::isfinite(*f)) {
      v.ReportError(name, "must be a finite number");
      *f = 0;
    }
  }
}

}  // namespace engine
