#include "game/marketing/AdsManager.h"

#include <algorithm>

#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"

namespace Module::MarketingSDK {
namespace {
bool IsFullScreen(AdType t) { return t == AdType::Interstitial || t == AdType::RewardedVideo; }
}  // namespace

AdsManager::State& AdsManager::state() {
  static State s;
  return s;
}

void AdsManager::SetData(InitialData initialData, std::shared_ptr<IAdsImplementation> adsImplementation) {
  if (!initialData.adsLimiter) initialData.adsLimiter = std::make_shared<AdsLimiter>();
  state().initialData = std::move(initialData);
  state().adsImplementation = std::move(adsImplementation);
}

void AdsManager::Initialize(std::function<void()> callback) {
  State& s = state();
  SKYRAIL_CHECK_OR_RETURN(s.adsImplementation, "AdsManager.Initialize before SetData");
  s.initialData.adsLimiter->Initialize();
  s.adsImplementation->Initialize(std::move(callback));
  s.adsImplementation->LoadMediatorAds(AdType::Interstitial);
  s.adsImplementation->LoadMediatorAds(AdType::RewardedVideo);
  IAdsImplementation& impl = *s.adsImplementation;
  s.subscriptions = {
      impl.OnAdShowedEvent().AddListener(&AdsManager::OnAdShowedEvent),
      impl.OnAdHidedEvent().AddListener(&AdsManager::OnAdHidedEvent),
      impl.OnAdShowFailedEvent().AddListener(&AdsManager::OnAdShowFailedEvent),
      impl.OnAdAvailabilityChangedEvent().AddListener(&AdsManager::OnAdAvailabilityChangedEvent),
      impl.OnShouldGiveRewardEvent().AddListener(&AdsManager::OnShouldGiveRewardEvent),
  };
  s.initialized = true;
}

void AdsManager::Deinitialize() {
  State& s = state();
  if (s.initialData.adsLimiter) s.initialData.adsLimiter->Deinitialize();
  if (!s.adsImplementation) return;
  IAdsImplementation& impl = *s.adsImplementation;
  if (s.subscriptions.size() == 5) {
    impl.OnAdShowedEvent().RemoveListener(s.subscriptions[0]);
    impl.OnAdHidedEvent().RemoveListener(s.subscriptions[1]);
    impl.OnAdShowFailedEvent().RemoveListener(s.subscriptions[2]);
    impl.OnAdAvailabilityChangedEvent().RemoveListener(s.subscriptions[3]);
    impl.OnShouldGiveRewardEvent().RemoveListener(s.subscriptions[4]);
  }
  s.subscriptions.clear();
  impl.Deinitialize();
}

bool AdsManager::CanProposeAdsInGame() {
  AdsLimiter* limiter = adsLimiter();
  return limiter && limiter->CanProposeAdsInGame();
}

bool AdsManager::IsAdAvailable(AdType adType) {
  State& s = state();
  if (!s.adsImplementation || !s.initialData.adsLimiter) return false;
  return s.initialData.adsLimiter->CanProposeAdsInGame() && s.initialData.adsLimiter->IsAdProposeAvailable(adType) &&
         s.adsImplementation->IsAdAvailable(adType) && engine::Application::InternetReachable();
}

void AdsManager::AttemptShowAd(AdType adType, AdHandler handler, std::function<void()> callback,
                               const std::string& placement) {
  State& s = state();
  if (!s.adsImplementation) return;
  if (!IsAdAvailable(adType)) {
    s.adsImplementation->LoadMediatorAds(adType);
    return;
  }
  switch (adType) {
    case AdType::RewardedVideo: s.requestedRewardedVideoHandler = handler; break;
    case AdType::Interstitial: s.requestedInterstitialHandler = handler; break;
    case AdType::Banner: s.requestedBannerHandler = handler; break;
    default:
      // Not thrown: the error is reported and the request dropped.
      engine::LogError("AdsManager: not implemented: adType = " + std::string(AdTypeName(adType)));
      return;
  }
  s.callbacks.emplace_back(handler, std::move(callback));
  s.adsImplementation->ShowMediatorAds(adType, placement);
}

void AdsManager::HideAd(AdType adType) {
  engine::Log("HideAd. AdType = " + std::string(AdTypeName(adType)) + ".");
  if (state().adsImplementation) state().adsImplementation->HideMediatorAds(adType);
}

void AdsManager::ShowEditorAd(AdType adType, const std::string& placement) {
  if (!IsFullScreen(adType)) return;
  OnAdShowedEvent(adType);
  if (adType == AdType::RewardedVideo) OnShouldGiveRewardEvent(placement);
  OnAdHidedEvent(adType);
}

AdHandler AdsManager::GetRequestedHandler(AdType adType) {
  State& s = state();
  switch (adType) {
    case AdType::RewardedVideo: return s.requestedRewardedVideoHandler;
    case AdType::Interstitial: return s.requestedInterstitialHandler;
    case AdType::Banner: return s.requestedBannerHandler;
    default: return {};
  }
}

void AdsManager::OnAdShowedEvent(AdType adType) {
  AdHandler h = GetRequestedHandler(adType);
  if (IsFullScreen(adType) && state().initialData.SetGamePaused) state().initialData.SetGamePaused(true, h);
  OnAdShowed.Invoke(h, adType);
}

void AdsManager::OnAdHidedEvent(AdType adType) {
  State& s = state();
  AdHandler h = GetRequestedHandler(adType);
  if (IsFullScreen(adType)) {
    // A closed rewarded video restarts the interstitial cool-down too.
    if (s.initialData.adsLimiter) s.initialData.adsLimiter->UpdateLastAdWatchTime(AdType::Interstitial);
    if (s.initialData.SetGamePaused) s.initialData.SetGamePaused(false, h);
  }
  if (s.adsImplementation) s.adsImplementation->LoadMediatorAds(adType);
  OnAdHided.Invoke(h, adType);
}

void AdsManager::OnAdShowFailedEvent(AdType adType) {
  AdHandler h = GetRequestedHandler(adType);
  if (IsFullScreen(adType) && state().initialData.SetGamePaused) state().initialData.SetGamePaused(false, h);
  OnAdFailed.Invoke(h, adType);
}

void AdsManager::OnAdAvailabilityChangedEvent(AdType) { OnAdAvailabilityChanged.Invoke(); }

void AdsManager::OnShouldGiveRewardEvent(const std::string& placement) {
  State& s = state();
  AdHandler h = s.requestedRewardedVideoHandler;
  // By identity: two dead requesters are not the same one.
  auto same = [&](const auto& pair) { return pair.first.Id() == h.Id(); };
  auto it = std::find_if(s.callbacks.begin(), s.callbacks.end(), same);
  std::function<void()> reward;
  if (it != s.callbacks.end()) reward = it->second;
  std::erase_if(s.callbacks, same);
  // Run after the list is settled: the action may ask for the next ad.
  // A requester that is gone gets nothing: its action would reach a dead object.
  bool requesterGone = h.Id().generation != 0 && !h;
  if (reward && !requesterGone) reward();
  OnShouldGiveReward.Invoke(h, placement);
}

void AdsManager::Reset() {
  Deinitialize();
  state() = State{};
}

}  // namespace Module::MarketingSDK
