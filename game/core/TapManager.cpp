/*
 * Turns one finger on the play area into tap events and an aim direction. The pointer handlers
 * keep `hold` and raise the stage manager's events, OnFrame repeats the hold event while `hold` is
 * set, and UpdateDirection writes the aim into the progress manager. The end of the level switches
 * the whole object off.
 */
#include "game/core/TapManager.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEventData.h"
#include "game/core/GameManager.h"
#include "game/core/SceneCamera.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"

void TapManager::OnCreate() {
  stageManager.Reset(GameManager::StageManager());
  stageEventsManager.Reset(GameManager::StageEventsManager());
  stageProgressManager.Reset(GameManager::StageProgressManager());
  if (stageManager) stageManager->OnLevelEndEvent.AddListener(this, &TapManager::OnLevelEnd);
}

void TapManager::OnPointerDown(engine::PointerEventData& e) {
  hold = true;
  // Listeners run before the aim is updated, so during this event they still read the previous
  // direction.
  if (stageManager) stageManager->OnTapDownEvent.Invoke();
  UpdateDirection(e.position);
}

void TapManager::OnInitializePotentialDrag(engine::PointerEventData& e) { e.useDragThreshold = false; }

void TapManager::OnDrag(engine::PointerEventData& e) { UpdateDirection(e.position); }

void TapManager::OnPointerUp(engine::PointerEventData&) {
  hold = false;
  if (stageManager) stageManager->OnTapUpEvent.Invoke();
}

void TapManager::OnFrame() {
  if (hold && stageManager) stageManager->OnTapHoldEvent.Invoke();
}

void TapManager::OnLevelEnd(bool) {
  // Cleared first, so a finger still down leaves no hold behind if the object is activated again.
  hold = false;
  Object().SetActive(false);
}

void TapManager::UpdateDirection(engine::Vector2 screenPosition) {
  ::StageProgressManager* progress = stageProgressManager.Get();
  StagePlayer* player = progress ? progress->Player() : nullptr;
  engine::Transform* laser = player ? player->LaserTransform() : nullptr;
  // The camera brain's scene camera, which need not be the one tagged main.
  engine::Camera* camera = SceneCamera::Get();
  // Without a player, laser or camera the last aim stays.
  if (!laser || !camera) return;
  const engine::Vector3 laserOnScreen = camera->WorldToScreenPoint(laser->Position());
  const engine::Vector2 difference = screenPosition - engine::Vector2{laserOnScreen.x, laserOnScreen.y};
  const float length = difference.Magnitude();
  // Laser at (400, 300), finger at (430, 340): the difference (30, 40) has length 50, giving (0.6,
  // 0.8). A finger on the laser gives zero instead of a division by zero.
  progress->SetJoystickDirection(length > 0.00001f ? difference / length : engine::Vector2{});
}
