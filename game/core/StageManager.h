// The state of one level attempt: ended (won or lost) once, paused or running; owns the level-end
// events and the three tap events.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

class StageManager : public engine::Component {
 public:
  using LevelEndEvent = engine::Event<bool>;

  LevelEndEvent OnLevelEndUIEvent{"StageManager.OnLevelEndUIEvent"};
  LevelEndEvent OnLevelEndEvent{"StageManager.OnLevelEndEvent"};
  engine::Event<bool> OnGamePausedEvent{"StageManager.OnGamePausedEvent"};
  engine::Event<> OnTapDownEvent{"StageManager.OnTapDownEvent"};
  engine::Event<> OnTapUpEvent{"StageManager.OnTapUpEvent"};
  engine::Event<> OnTapHoldEvent{"StageManager.OnTapHoldEvent"};

  bool isLevelEnded() const { return isLevelEnded_; }
  bool isGameWin() const { return isGameWin_; }
  bool isGameFailure() const { return isGameFailure_; }
  bool isGamePaused() const { return isGamePaused_; }

  void WinGame();
  void FailGame();
  void PauseGame();
  void UnPauseGame();
  // The target of the delayed call "OnLevelEndUI".
  void OnLevelEndUI();

 private:
  void OnLevelEnd(bool ifVictory);

  bool isLevelEnded_ = false;
  bool isGameWin_ = false;
  bool isGameFailure_ = false;
  bool isGamePaused_ = false;
};
