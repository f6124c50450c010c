// The on-screen joystick that shows up under the finger only during a jump flight; its deflection
// is the aim, written every frame (zero outside a flight).
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Joystick.h"

class StageProgressManager;

class FloatingJoystick : public engine::Joystick {
 public:
  engine::Ref<::StageProgressManager> stageProgressManager;
  bool canShowJoystick = false;

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnJumpEvent(bool isStarted);
  void OnLevelEnd(bool isVictory);

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void ShowRing(bool shown);
  bool RingShown() const;
};
