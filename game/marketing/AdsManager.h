// The game's single entry point to advertising. Process-wide: it outlives every scene. The game
// gives it a limiter and a back end (SetData), initialises it once at start-up, then every screen
// asks it for interstitials, rewarded videos and the banner. It runs the requester's reward action
// when a rewarded video earns its reward.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/marketing/AdType.h"
#include "game/marketing/AdsLimiter.h"
#include "game/marketing/IAdsImplementation.h"

namespace Module::MarketingSDK {

// Who asked: callers pass themselves. Compared by identity; a dead requester matches nothing new.
struct AdHandler : engine::Ref<engine::RefTarget> {
  using engine::Ref<engine::RefTarget>::Ref;
  AdHandler(const engine::Ref<engine::RefTarget>& ref) : engine::Ref<engine::RefTarget>(ref) {}
  // In trace lines: the requester's scene object name.
  std::string TraceJson() const;
};

class AdsManager {
 public:
  struct InitialData {
    // Optional: true when a full-screen ad starts showing, false when it closes or fails.
    std::function<void(bool paused, AdHandler handler)> SetGamePaused;
    std::shared_ptr<AdsLimiter> adsLimiter = std::make_shared<AdsLimiter>();
  };

  static inline engine::Event<AdHandler, AdType> OnAdShowed{"AdsManager.OnAdShowed"};
  static inline engine::Event<AdHandler, AdType> OnAdHided{"AdsManager.OnAdHided"};
  static inline engine::Event<AdHandler, AdType> OnAdFailed{"AdsManager.OnAdFailed"};
  static inline engine::Event<> OnAdAvailabilityChanged{"AdsManager.OnAdAvailabilityChanged"};
  static inline engine::Event<AdHandler, const std::string&> OnShouldGiveReward{
      "AdsManager.OnShouldGiveReward"};

  // Must come before everything else. The manager keeps the back end alive.
  static void SetData(InitialData initialData, std::shared_ptr<IAdsImplementation> adsImplementation);
  // A back end the manager does not own (the mediation adapter component); once it is gone the
  // manager acts as if it had none.
  static void SetData(InitialData initialData, IAdsImplementation* adsImplementation);
  // `callback` runs when the back end is ready.
  static void Initialize(std::function<void()> callback);
  static void Deinitialize();

  static bool CanProposeAdsInGame();
  // Allowed by the limiter, loaded in the back end, and the internet reachable.
  static bool IsAdAvailable(AdType adType);
  // Shows the ad when allowed, otherwise asks the back end to load one. `callback` is the reward
  // action of a rewarded video (empty for the other types); `placement` goes to the back end.
  static void AttemptShowAd(AdType adType, AdHandler handler, std::function<void()> callback = {},
                            const std::string& placement = {});
  static void HideAd(AdType adType);
  // The hero's run started (the start screen handed over): a break between runs is over.
  static void OnRunStarted();
  // A whole ad cycle without a back end.
  static void ShowEditorAd(AdType adType, const std::string& placement = {});

  // The back end's notifications.
  static void OnAdShowedEvent(AdType adType);
  static void OnAdHidedEvent(AdType adType);
  static void OnAdShowFailedEvent(AdType adType);
  static void OnAdAvailabilityChangedEvent(AdType adType);
  static void OnShouldGiveRewardEvent(const std::string& placement);
  static AdHandler GetRequestedHandler(AdType adType);

  static const InitialData& initialData() { return state().initialData; }
  static IAdsImplementation* adsImplementation();
  static AdsLimiter* adsLimiter() { return state().initialData.adsLimiter.get(); }
  static const std::vector<std::pair<AdHandler, std::function<void()>>>& callbacks() {
    return state().callbacks;
  }
  static bool IsInitialized() { return state().initialized; }

  // Back to the state before SetData (tests; the game never calls it).
  static void Reset();

 private:
  struct State {
    InitialData initialData;
    std::shared_ptr<IAdsImplementation> ownedImplementation;
    IAdsImplementation* implementation = nullptr;
    // Set when the back end is an engine object: the manager must not call a dead one.
    engine::Ref<engine::RefTarget> implementationGuard;
    AdHandler requestedRewardedVideoHandler;
    AdHandler requestedInterstitialHandler;
    AdHandler requestedBannerHandler;
    std::vector<std::pair<AdHandler, std::function<void()>>> callbacks;
    std::vector<engine::ListenerId> subscriptions;
    bool initialized = false;
  };
  static State& state();
};

}  // namespace Module::MarketingSDK
