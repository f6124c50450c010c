// The game's limiter: the base cool-down, and interstitials only from a start level on
// ("inters_level", default 2, compared with the level number + 1).
#pragma once

#include "game/marketing/AdsLimiter.h"

namespace Module::MarketingSDK {

class ConcreteAdsLimiter : public AdsLimiter {
 public:
  int interstitialsStartLevel = 0;

  bool IsAdProposeAvailable(AdType adType) override;
  void UpdateRemoteConfigs() override;
};

}  // namespace Module::MarketingSDK
