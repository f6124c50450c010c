// One-finger input over the play area: pointer down, hold and up become the stage manager's tap
// events, and the finger's place relative to the hero's laser on screen becomes the aim.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

class StageManager;
class StageEventsManager;
class StageProgressManager;

class TapManager : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IInitializePotentialDragHandler,
                   public engine::IDragHandler {
 public:
  engine::Ref<::StageManager> stageManager;
  engine::Ref<::StageEventsManager> stageEventsManager;
  engine::Ref<::StageProgressManager> stageProgressManager;
  bool hold = false;

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  // The aim follows the finger at once, without a drag threshold.
  void OnInitializePotentialDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnLevelEnd(bool ifVictory);

  void OnCreate() override;
  void OnFrame() override;

 private:
  void UpdateDirection(engine::Vector2 screenPosition);
};
