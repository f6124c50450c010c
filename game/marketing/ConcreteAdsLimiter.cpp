#include "game/marketing/ConcreteAdsLimiter.h"

#include "game/core/Counters.h"
#include "game/marketing/PlayerStatistics.h"

namespace Module::MarketingSDK {

bool ConcreteAdsLimiter::IsAdProposeAvailable(AdType adType) {
  if (!AdsLimiter::IsAdProposeAvailable(adType)) return false;
  // Level + 1, not Level: with the default 2 interstitials come from the first level on.
  if (adType == AdType::Interstitial) return Counters::Increment(Orvik::PlayerStats::PlayerStatistics::Level()) >= interstitialsStartLevel;
  return true;
}

void ConcreteAdsLimiter::UpdateRemoteConfigs() {
  AdsLimiter::UpdateRemoteConfigs();
  ReadRemoteInt("inters_level", "2", interstitialsStartLevel);
}

}  // namespace Module::MarketingSDK
