// The game's ad back end over the ad network: starts the SDK with the game's key, creates the
// banner, turns the network's per-format notifications into the five events of the back end,
// and reloads a format after a failed load with a back-off of 2, 4, 8, 16, 32 and then 64 s
// (game time) until a load succeeds. One instance for the whole run; a later duplicate removes its
// own scene object. In a debug build four touches or a right click open the network's debugger.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/AdNetwork.h"
#include "game/marketing/IAdsImplementation.h"

namespace Module::MarketingSDK {

class SdkAdsMediator : public engine::Component, public IAdsImplementation {
 public:
  std::string SdkKey;
  std::string AndroidInterstitialAdUnitId;
  std::string AndroidRewardedAdUnitId;
  std::string AndroidBannerAdUnitId;
  std::string iOSInterstitialAdUnitId;
  std::string iOSRewardedAdUnitId;
  std::string iOSBannerAdUnitId;
  // Failed loads in a row.
  int interstitialRetryAttempt = 0;
  int rewardedRetryAttempt = 0;

  static SdkAdsMediator* Instance();

  engine::Event<AdType>& OnAdShowedEvent() override { return onAdShowed_; }
  engine::Event<AdType>& OnAdHidedEvent() override { return onAdHided_; }
  engine::Event<AdType>& OnAdShowFailedEvent() override { return onAdShowFailed_; }
  engine::Event<AdType>& OnAdAvailabilityChangedEvent() override { return onAdAvailabilityChanged_; }
  engine::Event<const std::string&>& OnShouldGiveRewardEvent() override { return onShouldGiveReward_; }

  bool IsAdAvailable(AdType type) override;
  void Initialize(std::function<void()> callback) override;
  void Deinitialize() override;
  void LoadMediatorAds(AdType type) override;
  void ShowMediatorAds(AdType type, const std::string& placement) override;
  void HideMediatorAds(AdType type) override;

  const std::string& GetInterstitialAdUnitId() const { return AndroidInterstitialAdUnitId; }
  const std::string& GetRewardedAdUnitId() const { return AndroidRewardedAdUnitId; }
  const std::string& GetBannerAdUnitId() const { return AndroidBannerAdUnitId; }

  // Seconds before the reload after this many failed loads in a row: 2^min(6, attempts).
  static float RetryDelay(int attempts);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void OnSdkInitialized(bool success, const std::string& consentDialogState);
  void Subscribe();

  void OnInterstitialLoaded(const std::string& unit);
  void OnInterstitialLoadFailed(const std::string& unit, engine::services::AdErrorCode code);
  void OnInterstitialDisplayFailed(const std::string& unit, engine::services::AdErrorCode code);
  void OnInterstitialHidden(const std::string& unit);
  void OnInterstitialDisplayed(const std::string& unit);
  void OnRewardedLoaded(const std::string& unit);
  void OnRewardedLoadFailed(const std::string& unit, engine::services::AdErrorCode code);
  void OnRewardedDisplayFailed(const std::string& unit, engine::services::AdErrorCode code);
  void OnRewardedDisplayed(const std::string& unit);
  void OnRewardedHidden(const std::string& unit);
  void OnRewardedReceivedReward(const std::string& unit, const std::string& label, int amount);

  engine::Event<AdType> onAdShowed_{"SdkAdsMediator.OnAdShowedEvent"};
  engine::Event<AdType> onAdHided_{"SdkAdsMediator.OnAdHidedEvent"};
  engine::Event<AdType> onAdShowFailed_{"SdkAdsMediator.OnAdShowFailedEvent"};
  engine::Event<AdType> onAdAvailabilityChanged_{"SdkAdsMediator.OnAdAvailabilityChangedEvent"};
  engine::Event<const std::string&> onShouldGiveReward_{"SdkAdsMediator.OnShouldGiveRewardEvent"};
  std::function<void()> initCallback_;
  bool initSubscribed_ = false;
  bool formatsSubscribed_ = false;
};

}  // namespace Module::MarketingSDK
