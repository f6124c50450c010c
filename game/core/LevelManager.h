// The play scene's hand-over point: it wakes before every other component of the scene and gives
// the scene's managers and test level to the game manager, which then clones the level.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class StageManager;
class StageProgressManager;
class StageEventsManager;
class PlayerAccount;

namespace Skyrail::Gameplay {

class LevelManager : public engine::Component {
 public:
  // After the game manager, before everything else of the scene.
  static constexpr int WakeOrder = -1000;

  engine::Ref<::StageManager> stageManager;
  engine::Ref<::StageProgressManager> stageProgressManager;
  engine::Ref<::StageEventsManager> stageEventsManager;
  engine::Ref<::PlayerAccount> playerAccount;
  engine::Ref<engine::SceneObject> testLevel;

  ::StageManager* StageManager() const { return stageManager.Get(); }
  ::StageProgressManager* StageProgressManager() const { return stageProgressManager.Get(); }
  ::StageEventsManager* StageEventsManager() const { return stageEventsManager.Get(); }
  ::PlayerAccount* PlayerAccount() const { return playerAccount.Get(); }
  engine::SceneObject* TestLevel() const { return testLevel.Get(); }

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace Skyrail::Gameplay
