/*
 * Drives the hero's object forward frame by frame until the level ends. On creation it registers
 * as the player and subscribes to both level-end events: the first stops the run, the second may
 * credit the reward or reload the scene. Slow motion is counted, so overlapping holders can begin
 * and end it independently.
 */
#include "game/core/StandInHero.h"

#include "engine/data/RefField.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/SceneManager.h"
#include "game/core/AudioPlayer.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"

void StandInHero::Visit(engine::FieldVisitor& v) {
  v.Field("speed", speed);
  v.Field("winAtZ", winAtZ);
  v.Field("autoContinue", autoContinue);
  v.Field("laser", laser);
}

void StandInHero::OnCreate() {
  if (::StageProgressManager* progress = GameManager::StageProgressManager()) progress->SetPlayer(this);
  if (::StageManager* stage = GameManager::StageManager()) {
    stage->OnLevelEndEvent.AddListener(this, &StandInHero::OnLevelEnd);
    stage->OnLevelEndUIEvent.AddListener(this, &StandInHero::OnLevelEndUI);
  }
  const engine::Vector3 saved = GameManager::checkpointSavedPos;
  // The zero vector means that no checkpoint is saved, and the object then stays where the scene
  // placed it.
  if (!(saved == engine::Vector3{})) GetTransform().SetPosition(saved);
}

void StandInHero::OnFrame() {
  if (!running_) return;
  GetTransform().Translate({0, 0, speed * engine::Time::DeltaTime()}, true);
  if (winAtZ > 0 && GetTransform().Position().z >= winAtZ) {
    if (::StageManager* stage = GameManager::StageManager()) stage->WinGame();
  }
}

void StandInHero::BeginTimeScale() {
  ++timeLocks_;
  if (const GameConfig* config = GameManager::GameConfig()) engine::Time::SetTimeScale(config->slowMoveMult);
}

void StandInHero::EndTimeScale() {
  if (timeLocks_ == 0) return;
  // Only the last lock restores normal speed: after two begins, the first end goes 2 to 1 and
  // stays slow, the second reaches 0.
  if (--timeLocks_ == 0) engine::Time::SetTimeScale(1);
}

void StandInHero::OnLevelEnd(bool) { running_ = false; }

void StandInHero::OnLevelEndUI(bool win) {
  if (!autoContinue) return;
  if (win) {
    if (AudioPlayer* sound = GameManager::audioPlayer()) sound->Play("sounds/coin");
    const Level* current = GameManager::level();
    // Called even when no level is known, with a reward of 0, because this call also loads the
    // next scene.
    if (::StageProgressManager* progress = GameManager::StageProgressManager())
      progress->UpdateMoneyOnLevelWin(current ? current->money : 0);
  } else if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
    scenes->LoadSceneAsync("MainScene");
  }
}
