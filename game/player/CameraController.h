// Keeps the side view on the hero: the camera rides in the hero's hierarchy and is pinned each
// frame to the offset it had when play began; after a win it follows briefly, then stays.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "engine/tween/Tween.h"
#include "game/core/settings/CameraSettings.h"

class CameraController : public engine::Component {
 public:
  using CameraSettings = GameSettings::CameraSettings;

  static CameraController* Instance() { return instance_.Get(); }

  CameraSettings settings;
  engine::Ref<engine::Transform> target;
  engine::Vector3 offsetValue;
  int slowMoveNumber = 0;
  float zoomValue = 0;
  engine::Tween zoomTween;

  void ActivateCamera(engine::Transform& followed);

  void OnCreate() override;
  void OnLateFrame() override;
  void OnDestroy() override;

 private:
  void OnLevelEnd(bool victory);
  void OnEnterSlowMoveZone(bool isEnter);
  // Builds the paused, reusable zoom tween; nothing calls it in play, so the zoom stays at 0.
  void InitZoomTween();
  engine::Routine VictoryFollow();

  static inline engine::Ref<CameraController> instance_;
};
