// Asks for an interstitial after 30 s without a touch, and when the application comes back after
// 30 s or more in the background. The limiter still decides whether one is shown.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class AdsLifecycle : public engine::Component {
 public:
  static constexpr float inactiviteCooldownForInterstitial = 30.0f;
  static constexpr float inBackgroundDurationForInterstitial = 30.0f;

  // UTC ticks (engine clock) of the last loss of focus.
  int64_t enterBackgroundDate = 0;
  // Unscaled seconds since the primary pointer last went down or up.
  float inactiviteTimer = 0;

  void OnCreate() override;
  void OnFrame() override;
  void OnApplicationFocus(bool focused) override;
};
