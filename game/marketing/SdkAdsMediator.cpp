/*
 * Control enters through Initialize, which starts the SDK; the SDK's own notification then
 * subscribes the format handlers, prepares the banner and runs the caller's callback. From then on
 * load and show requests go straight to the network, and their results come back through the
 * handlers, which pass them on as events. Each full-screen format has a failure counter shared by
 * its loaded and load-failed handlers. Two flags record which listeners are registered, so that
 * adding and removing stay paired.
 */
#include "game/marketing/SdkAdsMediator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"

namespace Module::MarketingSDK {
namespace {
using engine::services::AdErrorCode;
using engine::services::AdErrorCodeName;
using engine::services::AdNetwork;

// The accepted instance: set in OnCreate, cleared in OnDestroy, and reachable from other files
// only through Instance().
engine::Ref<SdkAdsMediator> instance;

// Makes a std::string of the name so that + can join it to the log text.
std::string CodeName(AdErrorCode code) { return std::string(AdErrorCodeName(code)); }
}  // namespace

// Null before the first OnCreate and again after that instance's OnDestroy, so callers have to
// test it.
SdkAdsMediator* SdkAdsMediator::Instance() { return instance.Get(); }

// The exponent stops growing at 6: attempt 3 waits 8 s, while attempts 6 and 9 both wait 64 s. The
// callers count the failure before asking, so their shortest wait is 2 s, not the 1 s that zero
// attempts would give.
float SdkAdsMediator::RetryDelay(int attempts) {
  return static_cast<float>(std::pow(2.0, std::min(6, attempts)));
}

void SdkAdsMediator::Visit(engine::FieldVisitor& v) {
  v.Field("SdkKey", SdkKey);
  v.Field("AndroidInterstitialAdUnitId", AndroidInterstitialAdUnitId);
  v.Field("AndroidRewardedAdUnitId", AndroidRewardedAdUnitId);
  v.Field("AndroidBannerAdUnitId", AndroidBannerAdUnitId);
  v.Field("iOSInterstitialAdUnitId", iOSInterstitialAdUnitId);
  v.Field("iOSRewardedAdUnitId", iOSRewardedAdUnitId);
  v.Field("iOSBannerAdUnitId", iOSBannerAdUnitId);
}

// The first instance wins. A later one returns before it touches the shared reference, so the
// survivor keeps its listeners and retry counters.
void SdkAdsMediator::OnCreate() {
  if (instance.Get() && instance.Get() != this) {
    engine::Destroy(Object());
    return;
  }
  instance.Reset(this);
  // The object has to outlive scene changes, because the network's listeners point at this
  // component.
  engine::DontDestroyOnLoad(Object());
}

// A rejected duplicate passes through here too. The comparison keeps it from clearing the
// survivor's reference, and the flags keep it from removing listeners it never added.
void SdkAdsMediator::OnDestroy() {
  if (instance.Get() == this) instance.Reset(nullptr);
  if (formatsSubscribed_) Deinitialize();
  // This listener has a flag of its own because Deinitialize drops only the format listeners.
  if (initSubscribed_) AdNetwork::Events().OnSdkInitialized.RemoveListener(this, &SdkAdsMediator::OnSdkInitialized);
}

void SdkAdsMediator::OnFrame() {
  if (!engine::Application::IsDebugBuild()) return;
  // Touches are always all reported here: there is no multi-touch switch to turn on.
  if (engine::Input::TouchCount() == 4 || engine::Input::GetMouseButtonUp(1)) AdNetwork::ShowMediationDebugger();
}

// The banner answers true without asking the network, so true does not mean that a banner has
// loaded. None leaves the switch and gives false.
bool SdkAdsMediator::IsAdAvailable(AdType type) {
  switch (type) {
    case AdType::Interstitial: return AdNetwork::IsInterstitialReady(AndroidInterstitialAdUnitId);
    case AdType::RewardedVideo: return AdNetwork::IsRewardedAdReady(AndroidRewardedAdUnitId);
    case AdType::Banner: return true;
    case AdType::None: break;
  }
  return false;
}

// The callback is stored before the SDK starts, so it is in place however early the notification
// arrives. A second call replaces the callback but adds no second listener.
void SdkAdsMediator::Initialize(std::function<void()> callback) {
  initCallback_ = std::move(callback);
  if (!initSubscribed_) {
    AdNetwork::Events().OnSdkInitialized.AddListener(this, &SdkAdsMediator::OnSdkInitialized);
    initSubscribed_ = true;
  }
  AdNetwork::SetSdkKey(SdkKey);
  AdNetwork::InitializeSdk();
}

void SdkAdsMediator::OnSdkInitialized(bool success, const std::string& consentDialogState) {
  engine::Log("SdkAdsMediator: SDK initialised, success = " + std::string(success ? "true" : "false") +
              ", consent dialog state = " + consentDialogState);
  // Subscribing comes before the banner work and the callback, so the handlers are ready for the
  // result of a load that the callback starts.
  Subscribe();
  AdNetwork::CreateBanner(AndroidBannerAdUnitId, engine::services::BannerPosition::BottomCenter);
  AdNetwork::SetBannerBackgroundColor(AndroidBannerAdUnitId, engine::Color(0, 0, 0, 0));
  // The banner stays hidden until ShowMediatorAds asks for it. The callback runs after this, so it
  // may show the banner straight away.
  AdNetwork::HideBanner(AndroidBannerAdUnitId);
  // Whatever the success flag says.
  if (initCallback_) initCallback_();
}

// The flag makes repeated calls harmless. Without it a second initialisation notification could
// register each handler again, and one failed load would then count as two: a wait of 4 s instead
// of 2 s.
void SdkAdsMediator::Subscribe() {
  if (formatsSubscribed_) return;
  formatsSubscribed_ = true;
  AdNetwork::Notifications& n = AdNetwork::Events();
  n.OnInterstitialLoaded.AddListener(this, &SdkAdsMediator::OnInterstitialLoaded);
  n.OnInterstitialLoadFailed.AddListener(this, &SdkAdsMediator::OnInterstitialLoadFailed);
  n.OnInterstitialDisplayFailed.AddListener(this, &SdkAdsMediator::OnInterstitialDisplayFailed);
  n.OnInterstitialHidden.AddListener(this, &SdkAdsMediator::OnInterstitialHidden);
  n.OnInterstitialDisplayed.AddListener(this, &SdkAdsMediator::OnInterstitialDisplayed);
  n.OnRewardedLoaded.AddListener(this, &SdkAdsMediator::OnRewardedLoaded);
  n.OnRewardedLoadFailed.AddListener(this, &SdkAdsMediator::OnRewardedLoadFailed);
  n.OnRewardedDisplayFailed.AddListener(this, &SdkAdsMediator::OnRewardedDisplayFailed);
  n.OnRewardedDisplayed.AddListener(this, &SdkAdsMediator::OnRewardedDisplayed);
  n.OnRewardedHidden.AddListener(this, &SdkAdsMediator::OnRewardedHidden);
  n.OnRewardedReceivedReward.AddListener(this, &SdkAdsMediator::OnRewardedReceivedReward);
}

// The mirror of Subscribe: a handler added there needs its removal here, or the network could call
// into a destroyed component. Clearing the flag lets a later Subscribe register them again.
void SdkAdsMediator::Deinitialize() {
  if (!formatsSubscribed_) return;
  formatsSubscribed_ = false;
  AdNetwork::Notifications& n = AdNetwork::Events();
  n.OnInterstitialLoaded.RemoveListener(this, &SdkAdsMediator::OnInterstitialLoaded);
  n.OnInterstitialLoadFailed.RemoveListener(this, &SdkAdsMediator::OnInterstitialLoadFailed);
  n.OnInterstitialDisplayFailed.RemoveListener(this, &SdkAdsMediator::OnInterstitialDisplayFailed);
  n.OnInterstitialHidden.RemoveListener(this, &SdkAdsMediator::OnInterstitialHidden);
  n.OnInterstitialDisplayed.RemoveListener(this, &SdkAdsMediator::OnInterstitialDisplayed);
  n.OnRewardedLoaded.RemoveListener(this, &SdkAdsMediator::OnRewardedLoaded);
  n.OnRewardedLoadFailed.RemoveListener(this, &SdkAdsMediator::OnRewardedLoadFailed);
  n.OnRewardedDisplayFailed.RemoveListener(this, &SdkAdsMediator::OnRewardedDisplayFailed);
  n.OnRewardedDisplayed.RemoveListener(this, &SdkAdsMediator::OnRewardedDisplayed);
  n.OnRewardedHidden.RemoveListener(this, &SdkAdsMediator::OnRewardedHidden);
  n.OnRewardedReceivedReward.RemoveListener(this, &SdkAdsMediator::OnRewardedReceivedReward);
}

// Only starts the load. For the two full-screen formats the outcome arrives later in the loaded or
// load-failed handler; the banner has no handlers in this class.
void SdkAdsMediator::LoadMediatorAds(AdType type) {
  switch (type) {
    case AdType::Interstitial: AdNetwork::LoadInterstitial(AndroidInterstitialAdUnitId); break;
    case AdType::RewardedVideo: AdNetwork::LoadRewardedAd(AndroidRewardedAdUnitId); break;
    case AdType::Banner: AdNetwork::LoadBanner(AndroidBannerAdUnitId); break;
    case AdType::None: break;
  }
}

// Readiness is not tested here: a caller that needs to know asks IsAdAvailable first. A
// full-screen ad that cannot be displayed is reported through its display-failed handler.
void SdkAdsMediator::ShowMediatorAds(AdType type, const std::string&) {
  switch (type) {
    case AdType::Interstitial: AdNetwork::ShowInterstitial(AndroidInterstitialAdUnitId); break;
    case AdType::RewardedVideo: AdNetwork::ShowRewardedAd(AndroidRewardedAdUnitId); break;
    case AdType::Banner: AdNetwork::ShowBanner(AndroidBannerAdUnitId); break;
    case AdType::None: break;
  }
}

// Other types are ignored, since a full-screen ad reports its own closing through its hidden
// handler.
void SdkAdsMediator::HideMediatorAds(AdType type) {
  if (type == AdType::Banner) AdNetwork::HideBanner(AndroidBannerAdUnitId);
}

void SdkAdsMediator::OnInterstitialDisplayed(const std::string&) { onAdShowed_.Invoke(AdType::Interstitial); }

// A success ends the run of failures, so the next failure waits 2 s again even if the last wait
// was 64 s.
void SdkAdsMediator::OnInterstitialLoaded(const std::string&) { interstitialRetryAttempt = 0; }

void SdkAdsMediator::OnInterstitialLoadFailed(const std::string&, AdErrorCode code) {
  engine::Log("Interstitial failed to load with error code: " + CodeName(code));
  // Counted before the delay is worked out: the first failure gives attempt 1 and 2 s, the third
  // gives attempt 3 and 8 s.
  ++interstitialRetryAttempt;
  float delay = RetryDelay(interstitialRetryAttempt);
  engine::trace::Write("ads", "SdkAdsMediator.Retry",
                       engine::trace::Args().Add("Interstitial").Add(interstitialRetryAttempt).Add(delay));
  Invoke("LoadInterstitial", delay, [this] { LoadMediatorAds(AdType::Interstitial); });
  onAdShowFailed_.Invoke(AdType::Interstitial);
}

// Neither changes the counter nor schedules a reload. Listeners get the same event as for a failed
// load, so the event alone does not tell them which of the two happened.
void SdkAdsMediator::OnInterstitialDisplayFailed(const std::string&, AdErrorCode code) {
  engine::Log("Interstitial failed to display with error code: " + CodeName(code));
  onAdShowFailed_.Invoke(AdType::Interstitial);
}

void SdkAdsMediator::OnInterstitialHidden(const std::string&) { onAdHided_.Invoke(AdType::Interstitial); }

void SdkAdsMediator::OnRewardedDisplayed(const std::string&) { onAdShowed_.Invoke(AdType::RewardedVideo); }

void SdkAdsMediator::OnRewardedLoaded(const std::string&) { rewardedRetryAttempt = 0; }

// Follows the interstitial steps with its own counter and timer name, so the formats back off
// separately: after two failed interstitial loads and one failed rewarded load the waits are 4 s
// and 2 s.
void SdkAdsMediator::OnRewardedLoadFailed(const std::string&, AdErrorCode code) {
  engine::Log("Rewarded ad failed to load with error code: " + CodeName(code));
  ++rewardedRetryAttempt;
  float delay = RetryDelay(rewardedRetryAttempt);
  engine::trace::Write("ads", "SdkAdsMediator.Retry",
                       engine::trace::Args().Add("RewardedVideo").Add(rewardedRetryAttempt).Add(delay));
  Invoke("LoadRewardedAd", delay, [this] { LoadMediatorAds(AdType::RewardedVideo); });
  onAdShowFailed_.Invoke(AdType::RewardedVideo);
}

// Leaves rewardedRetryAttempt alone, because only loads feed the back-off.
void SdkAdsMediator::OnRewardedDisplayFailed(const std::string&, AdErrorCode code) {
  engine::Log("Rewarded ad failed to display with error code: " + CodeName(code));
  onAdShowFailed_.Invoke(AdType::RewardedVideo);
}

// Says only that the video closed; whether the reward was earned comes through a separate event.
void SdkAdsMediator::OnRewardedHidden(const std::string&) { onAdHided_.Invoke(AdType::RewardedVideo); }

void SdkAdsMediator::OnRewardedReceivedReward(const std::string& unit, const std::string&, int) {
  // The label and amount are the network's; the game's reward is the requester's action.
  onShouldGiveReward_.Invoke(unit);
}

}  // namespace Module::MarketingSDK
