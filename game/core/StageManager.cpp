/*
 * Turns the first win or failure of an attempt into one result: the level counters move,
 * OnLevelEndEvent goes out at once and OnLevelEndUIEvent follows after a delay. Pausing sets the
 * global time scale to 0, and resuming works the speed out afresh.
 */
#include "game/core/StageManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/StageProgressManager.h"

void StageManager::WinGame() { OnLevelEnd(true); }

void StageManager::FailGame() {
  engine::Log("On Level end");
  OnLevelEnd(false);
}

void StageManager::OnLevelEnd(bool ifVictory) {
  if (isLevelEnded_) return;
  GameManager::ChangeLevelNumber(ifVictory);
  (ifVictory ? isGameWin_ : isGameFailure_) = true;
  const GameConfig* config = GameManager::GameConfig();
  const float delay = config ? (ifVictory ? config->delayBeforeResultWin : config->delayBeforeResultLose) : 0.5f;
  // Set before the event, so a listener that calls WinGame or FailGame returns at the first check.
  isLevelEnded_ = true;
  OnLevelEndEvent.Invoke(ifVictory);
  // Scaled time: slow motion stretches the wait and a pause holds it.
  Invoke("OnLevelEndUI", delay);
}

// The delayed call carries no argument, so the result comes from isGameWin_.
void StageManager::OnLevelEndUI() { OnLevelEndUIEvent.Invoke(isGameWin_); }

void StageManager::PauseGame() {
  engine::Time::SetTimeScale(0);
  isGamePaused_ = true;
  OnGamePausedEvent.Invoke(true);
}

void StageManager::UnPauseGame() {
  const ::StageProgressManager* progress = GameManager::StageProgressManager();
  const StagePlayer* player = progress ? progress->Player() : nullptr;
  const GameConfig* config = GameManager::GameConfig();
  // The pause overwrote the scale, so the speed is derived from the locks: one held gives
  // slowMoveMult, none or no player gives 1.
  const bool slow = player && player->TimeLockCount() > 0;
  // The same slow speed the locks set, the configuration's default without one.
  const float slowScale = config ? config->slowMoveMult : ::GameConfig().slowMoveMult;
  engine::Time::SetTimeScale(slow ? slowScale : 1.0f);
  isGamePaused_ = false;
  OnGamePausedEvent.Invoke(false);
}
