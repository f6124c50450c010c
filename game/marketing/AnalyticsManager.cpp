/*
 * Measures one attempt at a level and reports its start and its end. OnCreate subscribes to the
 * level end, OnFirstFrame stores the start time, and OnLevelEnd subtracts it from the current
 * time. The flags started_ and ended_ let each step take effect once per component.
 */
#include "game/marketing/AnalyticsManager.h"

#include <string>

#include "engine/core/Clock.h"
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"
#include "game/marketing/RateUsController.h"
#include "game/marketing/SdkAnalyticsManager.h"

using Module::MarketingSDK::AnalyticKeys;

int AnalyticsManager::LevelNumber() { return GameManager::loadLevelIndex + 1; }

// An end at or before the start gives 0, as when the local clock is set back during play. The
// division is between integers, before the cast, so 59.9 s becomes 59.
float AnalyticsManager::WholeSeconds(int64_t startTicks, int64_t endTicks) {
  if (endTicks <= startTicks) return 0.0f;
  return static_cast<float>((endTicks - startTicks) / engine::Clock::TicksPerSecond);
}

void AnalyticsManager::OnCreate() {
  if (::StageManager* stage = GameManager::StageManager()) stage->OnLevelEndEvent.AddListener(this, &AnalyticsManager::OnLevelEnd);
  RateUsController::Init();
}

void AnalyticsManager::OnFirstFrame() {
  // OnLevelEnd may have called this already; a second pass would move the start time and send a
  // second start event.
  if (started_) return;
  _lvlStartTime = engine::Clock::LocalNow();
  started_ = true;
  const int n = LevelNumber();
  if (auto* analytics = Module::MarketingSDK::AnalyticsManager::Analytics())
    analytics->SendLevelStartEvent(n, std::to_string(n), AnalyticKeys::LevelType::Common);
}

void AnalyticsManager::OnLevelEnd(bool ifVictory) {
  // One end per attempt, and only after its start: the stage manager raises it once, but a level
  // ended in the scene's first frame would otherwise report an end without a start.
  if (ended_) return;
  ended_ = true;
  if (!started_) OnFirstFrame();
  const float t = WholeSeconds(_lvlStartTime, engine::Clock::LocalNow());
  const int n = LevelNumber();
  if (auto* analytics = Module::MarketingSDK::AnalyticsManager::Analytics()) {
    if (ifVictory) {
      analytics->SendLevelCompleteEvent(n, std::to_string(n), t, AnalyticKeys::LevelResult::Win,
                                        AnalyticKeys::LevelType::Common);
    } else {
      analytics->SendLevelFailedEvent(n, std::to_string(n), t, AnalyticKeys::LevelResult::Lose,
                                      AnalyticKeys::LevelType::Common);
    }
  }
  // Runs after a win or a loss, and also when there is no analytics handler.
  RateUsController::TryShowRateUs(n);
}
