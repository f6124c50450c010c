// The game's limiter: the base cool-down; interstitials only from a start level on ("inters_level",
// default 2, compared with the level number + 1); and at most "inters_per_break" full-screen ads
// (interstitials and rewarded videos) in one break between two runs, from a level's end to the
// next run's start (default 0: no such limit).
#pragma once

#include "game/marketing/AdsLimiter.h"

namespace Module::MarketingSDK {

class ConcreteAdsLimiter : public AdsLimiter {
 public:
  int interstitialsStartLevel = 0;
  // 0 or less: any number (the cool-down alone paces them).
  int interstitialsPerBreak = 0;
  // Full-screen ads shown since the last run started.
  int shownThisBreak = 0;

  bool IsAdProposeAvailable(AdType adType) override;
  void UpdateRemoteConfigs() override;
  void OnFullScreenAdShown(AdType adType) override;
  void OnRunStarted() override;
};

}  // namespace Module::MarketingSDK
