// Asks for an interstitial after 30 s without a touch, and when the application comes back after
// 30 s or more in the background. The limiter still decides whether one is shown. The designer puts
// one on each menu (the start screen, the result screens), never where a level is played: it counts
// only while its object is active and, when `shownBy` names a component (the start screen's canvas),
// while that component is enabled.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class AdsLifecycle : public engine::Component {
 public:
  static constexpr float inactiviteCooldownForInterstitial = 30.0f;
  static constexpr float inBackgroundDurationForInterstitial = 30.0f;

  // UTC ticks (engine clock) of the last loss of focus.
  int64_t enterBackgroundDate = 0;
  // Unscaled seconds since the primary pointer last went down or up.
  float inactiviteTimer = 0;
  // Optional: the menu is shown while this component is enabled.
  engine::Ref<engine::Component> shownBy;

  void Visit(engine::FieldVisitor& v) override;
  bool MenuShown() const;

  void OnCreate() override;
  void OnFrame() override;
  void OnApplicationFocus(bool focused) override;
};
