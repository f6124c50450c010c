/*
 * Holds ad unit ids for two platforms and picks one by platform. The getters without an argument
 * ask the application for its platform and defer to the ones that take it, so the choice is made
 * in one place per ad type.
 */
#include "game/marketing/AdsSettings.h"

#include "engine/platform/Application.h"

namespace Module::MarketingSDK {

using engine::RuntimePlatform;

// The reference points into this record, so it must not outlive it.
const std::string& AdsSettings::InterstitialID() const { return InterstitialID(engine::Application::Platform()); }
const std::string& AdsSettings::RewardID() const { return RewardID(engine::Application::Platform()); }
const std::string& AdsSettings::BannerID() const { return BannerID(engine::Application::Platform()); }

const std::string& AdsSettings::InterstitialID(RuntimePlatform platform) const {
  return platform == RuntimePlatform::IPhone ? IosInterstitialID : AndroidInterstitialID;
}
const std::string& AdsSettings::RewardID(RuntimePlatform platform) const {
  return platform == RuntimePlatform::IPhone ? IosRewardID : AndroidRewardID;
}
const std::string& AdsSettings::BannerID(RuntimePlatform platform) const {
  return platform == RuntimePlatform::IPhone ? IosBannerID : AndroidBannerID;
}

// Visitors see only what is listed here under these names; a new member needs its own line.
void AdsSettings::Visit(engine::FieldVisitor& v) {
  v.Field("AndroidInterstitialID", AndroidInterstitialID);
  v.Field("AndroidRewardID", AndroidRewardID);
  v.Field("AndroidBannerID", AndroidBannerID);
  v.Field("IosInterstitialID", IosInterstitialID);
  v.Field("IosRewardID", IosRewardID);
  v.Field("IosBannerID", IosBannerID);
  v.Field("TimeBetweenInterstitial", TimeBetweenInterstitial);
  v.Field("MinLevelForInterstitial", MinLevelForInterstitial);
  v.Field("InactiveTimer", InactiveTimer);
}

}  // namespace Module::MarketingSDK
