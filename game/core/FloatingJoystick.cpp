/*
 * Shows a joystick ring under the finger while a jump flight lasts and passes its deflection to
 * the stage progress manager every frame. The jump event opens and closes canShowJoystick, which
 * every pointer handler checks first; a press places and shows the ring, and the base joystick
 * then handles the drag. The level's end switches the whole object off.
 */
#include "game/core/FloatingJoystick.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"

void FloatingJoystick::OnFirstFrame() {
  ShowRing(false);
  if (engine::RectTransform* ring = Background()) {
    const float scale = GameManager::PlayerAccount() ? GameManager::PlayerAccount()->JoystickScaleMult().GetValue() : 1.0f;
    ring->Object().GetTransform().SetLocalScale({scale, scale, scale});
  }
  if (::StageManager* stage = GameManager::StageManager())
    stage->OnLevelEndEvent.AddListener(this, &FloatingJoystick::OnLevelEnd);
  stageProgressManager.Reset(GameManager::StageProgressManager());
  if (::StageEventsManager* events = GameManager::StageEventsManager())
    events->OnJumpStartedEvent.AddListener(this, &FloatingJoystick::OnJumpEvent);
}

void FloatingJoystick::OnJumpEvent(bool isStarted) {
  canShowJoystick = isStarted;
  if (!isStarted) {
    // The flight can end with the finger still down, and OnPointerUp then returns early, so the
    // ring and the input are cleared here.
    ShowRing(false);
    ResetInput();
  }
}

void FloatingJoystick::OnPointerDown(engine::PointerEventData& e) {
  if (!canShowJoystick) return;
  PlaceBackgroundAt(e.position);
  ShowRing(true);
  Joystick::OnDrag(e);
}

void FloatingJoystick::OnDrag(engine::PointerEventData& e) {
  if (!canShowJoystick) return;
  // A finger already down when the flight starts sent its press while the gate was shut, so its
  // first drag stands in for that press.
  if (!RingShown()) {
    OnPointerDown(e);
    return;
  }
  Joystick::OnDrag(e);
}

void FloatingJoystick::OnPointerUp(engine::PointerEventData&) {
  if (!canShowJoystick) return;
  ShowRing(false);
  ResetInput();
}

void FloatingJoystick::OnFrame() {
  if (stageProgressManager) stageProgressManager->SetJoystickDirection(Direction());
}

void FloatingJoystick::OnLevelEnd(bool) { Object().SetActive(false); }

void FloatingJoystick::ShowRing(bool shown) {
  if (engine::RectTransform* ring = Background()) ring->Object().SetActive(shown);
}

bool FloatingJoystick::RingShown() const {
  engine::RectTransform* ring = Background();
  return ring && ring->Object().ActiveSelf();
}
