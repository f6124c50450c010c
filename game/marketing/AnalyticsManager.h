// The play scene's analytics component: one per load of the scene, so one per level attempt. At
// creation it follows the stage manager's level end and counts the launch for the rate-us
// conditions; on its first frame it notes the time (the engine's date clock, local) and sends the
// level's start; at the level's end it sends the completion or the failure with the whole seconds
// played, once, and lets the rate-us conditions look at the finished level.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class AnalyticsManager : public engine::Component {
 public:
  // After the level manager, which registers the scene's managers with the game manager.
  static constexpr int WakeOrder = -500;

  // When the level's first frame ran (local ticks of the date clock).
  int64_t _lvlStartTime = 0;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnLevelEnd(bool ifVictory);

  // The whole seconds from `startTicks` to `endTicks`, the fraction dropped (never below 0).
  static float WholeSeconds(int64_t startTicks, int64_t endTicks);
  // The 1-based position of the level being played in the level list.
  static int LevelNumber();

 private:
  bool started_ = false;
  bool ended_ = false;
};
