/*
 * Deactivates its whole object on the level-end interface event, whether the level was won or
 * lost.
 */
#include "game/ui/UInGame.h"

#include "engine/core/SceneObject.h"
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"

void UInGame::OnFirstFrame() {
  if (::StageManager* stage = GameManager::StageManager()) stage->OnLevelEndUIEvent.AddListener(this, &UInGame::OnLevelEnd);
}

void UInGame::OnLevelEnd(bool) { Object().SetActive(false); }
