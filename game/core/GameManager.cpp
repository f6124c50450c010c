#include "game/core/GameManager.h"

#include "engine/data/RefField.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Instantiate.h"
#include "engine/data/PreferenceStore.h"
#include "game/core/AudioPlayer.h"
#include "game/core/Counters.h"
#include "game/core/GameConfig.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"

using engine::PreferenceStore;

namespace {
// A counter stored as another type reads as the in-memory value, a negative one as 0, each with a
// warning: levels won and attempts made are never below 0.
int ReadCounter(const char* key, int fallback) {
  const int value = PreferenceStore::GetInt(key, fallback);
  if (PreferenceStore::HasKey(key) && value == fallback && PreferenceStore::GetInt(key, fallback + 1) == fallback + 1) {
    engine::LogWarning(std::string("preference '") + key + "' does not hold an int; it reads as " + std::to_string(fallback));
  }
  if (value < 0) {
    engine::LogWarning(std::string("preference '") + key + "' holds " + std::to_string(value) +
                       ", outside its range 0 to " + std::to_string(Counters::kMax) + "; it reads as 0");
    return 0;
  }
  return value;
}
}  // namespace

GameManager* GameManager::Instance() { return instance.Get(); }
GameConfig* GameManager::GameConfig() { return publishedConfig.Get(); }
StageManager* GameManager::StageManager() { return instance ? instance->stageManager.Get() : nullptr; }
StageProgressManager* GameManager::StageProgressManager() {
  return instance ? instance->stageProgressManager.Get() : nullptr;
}
StageEventsManager* GameManager::StageEventsManager() {
  return instance ? instance->stageEventsManager.Get() : nullptr;
}
PlayerAccount* GameManager::PlayerAccount() { return instance ? instance->playerAccount.Get() : nullptr; }
Level* GameManager::level() { return currentLevelObject.Get(); }
AudioPlayer* GameManager::audioPlayer() { return publishedAudioPlayer.Get(); }

void GameManager::Visit(engine::FieldVisitor& v) {
  v.Field("gameConfig", gameConfig);
  v.Field("SpawnLevel", SpawnLevel);
  v.Field("suitManager", suitManager);
  v.Field("store", store);
}

void GameManager::OnCreate() {
  if (instance && instance.Get() != this) {
    // A later scene brought its own copy: the first instance and its state stay.
    engine::Destroy(Object());
    return;
  }
  publishedConfig = gameConfig;
  if (engine::Transform* first = GetTransform().GetChild(0)) {
    publishedAudioPlayer.Reset(first->Object().GetComponent<::AudioPlayer>());
  }
  currentLevel = ReadCounter("CurrentLevel", currentLevel);
  currentLevelCount = ReadCounter("CurrentLevelCount", currentLevelCount);
  engine::Time::SetVSyncCount(0);
  engine::Time::SetTargetFrameRate(60);
  instance.Reset(this);
  engine::DontDestroyOnLoad(Object());
}

void GameManager::OnFirstFrame() {
  if (instance.Get() != this) return;
  onFirstFrame.Invoke();
}

void GameManager::OnDestroy() {
  // Destroying a second copy must leave the first one registered.
  if (instance.Get() == this) instance.Reset();
}

void GameManager::OnApplicationPause(bool paused) {
  if (paused && instance.Get() == this) PreferenceStore::Flush();
}

void GameManager::OnApplicationQuit() {
  if (instance.Get() == this) PreferenceStore::Flush();
}

void GameManager::RegisterManagers(Skyrail::Gameplay::LevelManager& levelManager) {
  stageManager = levelManager.stageManager;
  stageProgressManager = levelManager.stageProgressManager;
  stageEventsManager = levelManager.stageEventsManager;
  playerAccount = levelManager.playerAccount;
  testLevel = levelManager.testLevel;
  SpawnLevelObject();
  PreferenceStore::SetInt("CurrentLevel", currentLevel);
  PreferenceStore::SetInt("CurrentLevelCount", currentLevelCount);
  // Each attempt starts here, after the last one's end: its counters and its credit are in the
  // store now, and reach the disk before play goes on, whatever ends the process later.
  PreferenceStore::Flush(PreferenceStore::FlushMode::Quick);
  engine::Time::SetTimeScale(1);
}

void GameManager::SpawnLevelObject() {
  engine::SceneObject* test = testLevel.Get();
  if (!test) return;
  if (!SpawnLevel) {
    // With SpawnLevel off, the level placed as the test object's first child is played where it
    // stands.
    engine::Transform* first = test->GetTransform().GetChild(0);
    if (::Level* placed = first ? first->Object().GetComponent<::Level>() : nullptr) SetLevel(placed);
    return;
  }
  test->SetActive(false);
  engine::Destroy(*test);
  // Start-up refuses a configuration without levels; this guards a configuration swapped later.
  ::GameConfig* config = gameConfig.Get();
  LevelContainer* container = config ? config->levelContainerAsset.Get() : nullptr;
  if (!container || container->levels.empty()) {
    engine::LogError("GameManager: the configuration lists no levels (levelContainerAsset/levels); nothing to play");
    return;
  }
  // With 5 levels, a counter of 7 gives index 2, and -1 gives (-1 + 5) % 5 = 4; the count cannot
  // be 0 here, as an empty list has returned above.
  const int count = static_cast<int>(container->levels.size());
  // Read as 0 or more; a counter set negative in play would still pick a template.
  loadLevelIndex = ((currentLevel % count) + count) % count;
  engine::Template* chosen = container->levels[loadLevelIndex].Get();
  if (!chosen) {
    engine::LogError("GameManager: level " + std::to_string(loadLevelIndex) + " of the level list has no template");
    return;
  }
  engine::Instantiate(*chosen);
}

void GameManager::SetLevel(::Level* thisLevel) { currentLevelObject.Reset(thisLevel); }

void GameManager::ChangeLevelNumber(bool ifVictory) {
  // At the int limit a counter stays there (the store keeps ints).
  if (ifVictory) {
    currentLevel = Counters::Increment(currentLevel);
    checkpointSavedPos = engine::Vector3{};
    currentLose = 0;
    filledCheckpointNumber = 0;
  } else {
    currentLose = Counters::Increment(currentLose);
  }
  currentLevelCount = Counters::Increment(currentLevelCount);
  if (ifVictory) onLevelChange.Invoke(currentLevel);
}
