// A spare settings record of the ads module: the unit ids per platform and the interstitial
// tunings in one record. The game reads none of it: the back end has its own ids and the limiter
// takes its limits from the remote values.
#pragma once

#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/platform/RuntimePlatform.h"

namespace Module::MarketingSDK {

struct AdsSettings {
  std::string AndroidInterstitialID;
  std::string AndroidRewardID;
  std::string AndroidBannerID;
  std::string IosInterstitialID;
  std::string IosRewardID;
  std::string IosBannerID;
  int TimeBetweenInterstitial = 0;
  int MinLevelForInterstitial = 0;
  float InactiveTimer = 0;

  // The iOS id on an iPhone, the Android id anywhere else; without an argument, for the platform
  // the game runs on.
  const std::string& InterstitialID() const;
  const std::string& RewardID() const;
  const std::string& BannerID() const;
  const std::string& InterstitialID(engine::RuntimePlatform platform) const;
  const std::string& RewardID(engine::RuntimePlatform platform) const;
  const std::string& BannerID(engine::RuntimePlatform platform) const;

  void Visit(engine::FieldVisitor& v);
};

}  // namespace Module::MarketingSDK
