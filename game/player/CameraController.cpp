/*
 * OnCreate registers the instance, subscribes to the stage events and switches the component off,
 * so nothing moves until ActivateCamera supplies a target and an offset. From then on OnLateFrame
 * pins the camera, until a win switches it off and VictoryFollow takes over.
 */
#include "game/player/CameraController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"

void CameraController::OnCreate() {
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(Object());
    return;
  }
  instance_.Reset(this);
  SetEnabled(false);
  if (::StageManager* stage = GameManager::StageManager()) stage->OnLevelEndEvent.AddListener(this, &CameraController::OnLevelEnd);
  if (const GameConfig* config = GameManager::GameConfig()) settings = config->cameraSettings;
  if (::StageEventsManager* events = GameManager::StageEventsManager())
    events->OnEnterSlowMoveZoneEvent.AddListener(this, &CameraController::OnEnterSlowMoveZone);
}

void CameraController::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

void CameraController::ActivateCamera(engine::Transform& followed) {
  target.Reset(&followed);
  // Camera minus hero in world space: a camera at (3, 5, -10) and a hero at (1, 1, 0) give (2, 4,
  // -10). OnLateFrame takes only x and y from it, VictoryFollow all three.
  offsetValue = GetTransform().Position() - followed.Position();
  SetEnabled(true);
}

void CameraController::OnLateFrame() {
  if (!target) return;
  GetTransform().SetLocalPosition({offsetValue.x, offsetValue.y, zoomValue});
}

// A count rather than a flag, so that zones may overlap: entering two and leaving one gives 1, and
// only leaving the last gives 0 and plays the tween backwards.
void CameraController::OnEnterSlowMoveZone(bool isEnter) {
  slowMoveNumber += isEnter ? 1 : -1;
  if (slowMoveNumber != 0)
    zoomTween.PlayForward();
  else
    zoomTween.PlayBackwards();
}

void CameraController::InitZoomTween() {
  zoomTween = engine::Tween::To([this] { return zoomValue; }, [this](float v) { zoomValue = v; }, settings.slowMoveZoomValue,
                                settings.slowMoveZoomTime);
  zoomTween.SetAutoKill(false);
  zoomTween.Pause();
}

void CameraController::OnLevelEnd(bool victory) {
  if (!victory) return;
  // Pinning stops first, or OnLateFrame would overwrite the position that the routine sets.
  SetEnabled(false);
  StartRoutine(VictoryFollow());
}

// Lasts about the start value divided by the speed: 1 and 0.5 give 2 s. The speed must be positive
// for the loop to end. If the target is gone, the countdown goes on without moving the camera.
engine::Routine CameraController::VictoryFollow() {
  float counter = settings.victoryStartTimeForNewPos;
  while (counter > 0) {
    if (engine::Transform* followed = target.Get()) GetTransform().SetPosition(followed->Position() + offsetValue);
    counter -= settings.victoryDecreaseSpeed * engine::Time::DeltaTime();
    co_await engine::NextFrame{};
  }
}
