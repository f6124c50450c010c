// Keeps the side view on the hero: the camera rides in the hero's hierarchy and is pinned each
// frame to the offset it had when play began; after a win it follows briefly, then stays.
// Flights widen the view: the camera draws back along its own axis until the view is at least
// flightViewWidth across at the hero on this screen, and looks flightLookAhead further along the
// route; in slow motion it slides back by slowMoveZoomValue over slowMoveZoomTime, so that an enemy
// stays in the picture while the hero passes it. When the hero is killed the camera draws back
// until his killer is in the picture with him.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "engine/tween/Tween.h"
#include "game/core/settings/CameraSettings.h"

namespace engine {
class SceneObject;
}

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
  // How far the flight framing is in: 0 running, 1 in a flight.
  float FlightBlend() const { return flightBlend_; }

  void OnCreate() override;
  void OnLateFrame() override;
  void OnDestroy() override;

 private:
  void OnLevelEnd(bool victory);
  void OnEnterSlowMoveZone(bool isEnter);
  void OnJumpStarted(bool isStarted);
  void OnHeroDeath(float change, engine::SceneObject* sender);
  // Builds the paused, reusable zoom tween (at wake-up, so the slow-motion requests play it).
  void InitZoomTween();
  // What the flight framing adds to the pinned offset, in the parent's space.
  engine::Vector3 FlightShift(float blend) const;
  engine::Routine VictoryFollow();
  engine::Routine ShowCause(engine::Ref<engine::Transform> cause, engine::Vector3 hero);

  bool inFlight_ = false;
  float flightBlend_ = 0;
  bool showingCause_ = false;
  static inline engine::Ref<CameraController> instance_;
};
