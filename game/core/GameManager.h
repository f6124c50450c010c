// The one long-lived component of the game: it holds the configuration, the level counters and the
// checkpoint of the current level, clones the level the counter chooses into each fresh play scene,
// and answers every component with the managers of the scene loaded last.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

class GameConfig;
class Level;
class AudioPlayer;
class StageManager;
class StageProgressManager;
class StageEventsManager;
class PlayerAccount;
namespace Skyrail::Gameplay {
class LevelManager;
}

class GameManager : public engine::Component {
 public:
  // Before the level manager, which registers with it, and every other component of its scene.
  static constexpr int WakeOrder = -2000;

  // Raised after a won level with the new currentLevel.
  static inline engine::Event<int> onLevelChange{"GameManager.onLevelChange"};
  // Raised once, on the first frame of the instance that stays: the services beside the game start
  // on it (game/marketing starts the analytics module, then sets up the ads manager and asks for
  // the banner).
  static inline engine::Event<> onFirstFrame;

  // Levels won so far; the number shown is currentLevel + 1.
  static inline int currentLevel = 0;
  // Attempts that reached an end, won or lost.
  static inline int currentLevelCount = 0;
  static inline int loadLevelIndex = 0;
  static inline int filledCheckpointNumber = 0;
  // Zero: no checkpoint reached.
  static inline engine::Vector3 checkpointSavedPos{};
  static inline int currentLose = 0;

  engine::Ref<::GameConfig> gameConfig;
  bool SpawnLevel = true;
  engine::Ref<engine::SceneObject> testLevel;
  engine::Ref<::StageManager> stageManager;
  engine::Ref<::StageProgressManager> stageProgressManager;
  engine::Ref<::StageEventsManager> stageEventsManager;
  engine::Ref<::PlayerAccount> playerAccount;
  // Filled by the suit and store subsystems; they live with the game manager.
  engine::Ref<engine::Component> suitManager;
  engine::Ref<engine::Component> store;

  static GameManager* Instance();
  static ::GameConfig* GameConfig();
  static ::StageManager* StageManager();
  static ::StageProgressManager* StageProgressManager();
  static ::StageEventsManager* StageEventsManager();
  static ::PlayerAccount* PlayerAccount();
  static ::Level* level();
  static ::AudioPlayer* audioPlayer();
  engine::Component* SuitManager() const { return suitManager.Get(); }
  engine::Component* Store() const { return store.Get(); }

  void RegisterManagers(Skyrail::Gameplay::LevelManager& levelManager);
  static void SetLevel(::Level* thisLevel);
  static void ChangeLevelNumber(bool ifVictory);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void SpawnLevelObject();

  static inline engine::Ref<GameManager> instance;
  static inline engine::Ref<::GameConfig> publishedConfig;
  static inline engine::Ref<::Level> currentLevelObject;
  static inline engine::Ref<::AudioPlayer> publishedAudioPlayer;
};
