/*
 * Gives the scene's managers and test level to the game manager when the scene wakes.
 * GameManager::Instance has to be set by then, which the wake order provides: -2000 for the game
 * manager, -1000 for this component.
 */
#include "game/core/LevelManager.h"

#include "engine/data/RefField.h"
#include "engine/core/Log.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"

namespace Skyrail::Gameplay {

void LevelManager::Visit(engine::FieldVisitor& v) {
  v.Field("stageManager", stageManager);
  v.Field("stageProgressManager", stageProgressManager);
  v.Field("stageEventsManager", stageEventsManager);
  v.Field("playerAccount", playerAccount);
  v.Field("testLevel", testLevel);
}

void LevelManager::OnCreate() {
  GameManager* manager = GameManager::Instance();
  if (!manager) {
    engine::LogError("LevelManager: no game manager is alive; the scene's managers are not registered");
    return;
  }
  // RegisterManagers reads the references from this object and spawns the level before it returns.
  manager->RegisterManagers(*this);
}

}  // namespace Skyrail::Gameplay
