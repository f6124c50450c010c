#include "game/marketing/ConcreteAdsLimiter.h"

#include "engine/core/Trace.h"
#include "game/core/Counters.h"
#include "game/marketing/PlayerStatistics.h"

namespace Module::MarketingSDK {

bool ConcreteAdsLimiter::IsAdProposeAvailable(AdType adType) {
  if (!AdsLimiter::IsAdProposeAvailable(adType)) return false;
  if (adType != AdType::Interstitial) return true;
  // Level + 1, not Level: with the default 2 interstitials come from the first level on.
  if (Counters::Increment(Orvik::PlayerStats::PlayerStatistics::Level()) < interstitialsStartLevel) return false;
  // A rewarded video the player chose counts: after it no interstitial follows in the same break.
  const bool room = interstitialsPerBreak <= 0 || shownThisBreak < interstitialsPerBreak;
  if (!room)
    engine::trace::Write("ads", "AdsLimiter.Break", engine::trace::Args().Add(shownThisBreak).Add(interstitialsPerBreak));
  return room;
}

void ConcreteAdsLimiter::UpdateRemoteConfigs() {
  AdsLimiter::UpdateRemoteConfigs();
  ReadRemoteInt("inters_level", "2", interstitialsStartLevel);
  ReadRemoteInt("inters_per_break", "0", interstitialsPerBreak);
}

void ConcreteAdsLimiter::OnFullScreenAdShown(AdType) { shownThisBreak = Counters::Increment(shownThisBreak); }

void ConcreteAdsLimiter::OnRunStarted() { shownThisBreak = 0; }

}  // namespace Module::MarketingSDK
