// The on-screen joystick: a background ring and a handle. While a finger is on it the input is the
// finger's offset from the ring centre relative to the ring radius — zero inside the dead zone,
// scaled to length 1 when longer — restricted to the chosen axes; the handle shows it, up to the
// handle range. Floating and dynamic joysticks derive from it: the pointer handlers are virtual,
// PlaceBackgroundAt puts the ring under a screen point and ResetInput returns to rest.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class RectTransform;

enum class AxisOptions { Both, Horizontal, Vertical };

class Joystick : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IInitializePotentialDragHandler,
                 public IDragHandler {
 public:
  // The input, of length at most 1.
  Vector2 Direction() const { return input_; }
  // The input per axis; with snapping on, -1, 0 or 1.
  float Horizontal() const;
  float Vertical() const;
  float HandleRange() const { return handleRange_; }
  void SetHandleRange(float r) { handleRange_ = std::max(0.0f, r); }
  float DeadZone() const { return deadZone_; }
  void SetDeadZone(float d) { deadZone_ = std::max(0.0f, d); }
  AxisOptions GetAxisOptions() const { return axisOptions_; }
  void SetAxisOptions(AxisOptions a) { axisOptions_ = a; }
  bool SnapX() const { return snapX_; }
  void SetSnapX(bool on) { snapX_ = on; }
  bool SnapY() const { return snapY_; }
  void SetSnapY(bool on) { snapY_ = on; }
  RectTransform* Background() const { return background_.Get(); }
  void SetBackground(RectTransform* r) { background_.Reset(r); }
  RectTransform* Handle() const { return handle_.Get(); }
  void SetHandle(RectTransform* r) { handle_.Reset(r); }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void Visit(FieldVisitor& v) override;

  // Puts the ring's pivot on a screen point.
  void PlaceBackgroundAt(Vector2 screenPoint);
  // Input back to zero and the handle to the centre.
  void ResetInput();

 private:
  Vector2 input_;
  float handleRange_ = 1;
  float deadZone_ = 0;
  AxisOptions axisOptions_ = AxisOptions::Both;
  bool snapX_ = false;
  bool snapY_ = false;
  Ref<RectTransform> background_;
  Ref<RectTransform> handle_;
};

}  // namespace engine

SKYRAIL_ENUM(engine::AxisOptions, Both, Horizontal, Vertical);
