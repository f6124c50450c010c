#include "game/marketing/ConcreteAdsLimiter.h"

#include "game/marketing/PlayerStatistics.h"

namespace Module::MarketingSDK {

bool ConcreteAdsLimiter::IsAdProposeAvailable(AdType adType) {
  if (!AdsLimiter::IsAdProposeAvailable(adType)) return false;
  // Level + 1, not Level: with the default 2 interstitials come from the first level on.
  if (adType == AdType::Interstitial) return Orvik::PlayerStats::PlayerStatistics::Level() + 1 >= interstitialsStartLevel;
  return true;
}

void ConcreteAdsLimiter::UpdateRemoteConfigs() {
  AdsLimiter::UpdateRemoteConfigs();
  ReadRemoteInt("inters_level", "2", interstitialsStartLevel);
}

}  // namespace Module::MarketingSDK
