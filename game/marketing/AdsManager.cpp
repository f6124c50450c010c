/*
 * Routes ad requests from game objects to a replaceable back end and brings its notifications back
 * to whoever asked. A request passes the limiter, the loaded check and the internet check, then
 * its requester is remembered by ad type and its action is queued before the back end shows the
 * ad. Notifications carry only a type or a placement, so the remembered requester is what links
 * them to the request. Everything shared lives in one static state: SetData fills it, Initialize
 * subscribes to the back end, and Deinitialize undoes that while the back end still exists.
 */
#include "game/marketing/AdsManager.h"

#include <algorithm>

#include "engine/core/Check.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"

namespace Module::MarketingSDK {
namespace {
bool IsFullScreen(AdType t) { return t == AdType::Interstitial || t == AdType::RewardedVideo; }

// The requester as the trace names it: its scene object, or what it is.
std::string HandlerName(const AdHandler& h) {
  // A null handle with a non-zero generation once pointed at an object that has since died;
  // generation zero means no requester was ever set.
  if (!h) return h.Id().generation ? "(gone)" : "(none)";
  if (auto* c = dynamic_cast<engine::Component*>(h.Get())) return c->Object().Name();
  if (auto* o = dynamic_cast<engine::SceneObject*>(h.Get())) return o->Name();
  return "(object)";
}

// Leaves before building the arguments when tracing is off, so the name lookups and their casts
// cost nothing then.
void Trace(std::string_view name, AdType type, const AdHandler& h, std::string_view outcome = {}) {
  if (!engine::trace::Enabled()) return;
  engine::trace::Args args;
  args.Add(AdTypeName(type)).Add(HandlerName(h));
  if (!outcome.empty()) args.Add(outcome);
  engine::trace::Write("ads", "AdsManager." + std::string(name), args);
}
}  // namespace

std::string AdHandler::TraceJson() const {
  engine::trace::Args a;
  a.Add(HandlerName(*this));
  return a.Json();
}

AdsManager::State& AdsManager::state() {
  // Built on first use, so a call made during static initialisation still finds a constructed
  // state.
  static State s;
  return s;
}

void AdsManager::SetData(InitialData initialData, std::shared_ptr<IAdsImplementation> adsImplementation) {
  IAdsImplementation* raw = adsImplementation.get();
  // The raw overload resets ownedImplementation, so ownership is stored only after it returns.
  // Until then the parameter keeps the back end alive.
  SetData(std::move(initialData), raw);
  state().ownedImplementation = std::move(adsImplementation);
}

void AdsManager::SetData(InitialData initialData, IAdsImplementation* adsImplementation) {
  State& s = state();
  // Replaces a null limiter with the default one. AttemptShowAd relies on this: it dereferences
  // the limiter after checking only the back end.
  if (!initialData.adsLimiter) initialData.adsLimiter = std::make_shared<AdsLimiter>();
  s.initialData = std::move(initialData);
  s.ownedImplementation.reset();
  s.implementation = adsImplementation;
  // The cast yields null for a back end that is not an engine object. The guard then stays unset
  // and adsImplementation() returns the raw pointer without a liveness test.
  s.implementationGuard.Reset(dynamic_cast<engine::RefTarget*>(adsImplementation));
}

IAdsImplementation* AdsManager::adsImplementation() {
  State& s = state();
  // The guard was set but its object has died, so the raw pointer dangles and must not be handed
  // out.
  if (s.implementationGuard.Id().generation != 0 && !s.implementationGuard) return nullptr;
  return s.implementation;
}

void AdsManager::Initialize(std::function<void()> callback) {
  State& s = state();
  SKYRAIL_CHECK_OR_RETURN(adsImplementation(), "AdsManager.Initialize before SetData");
  s.initialData.adsLimiter->Initialize();
  adsImplementation()->Initialize(std::move(callback));
  adsImplementation()->LoadMediatorAds(AdType::Interstitial);
  adsImplementation()->LoadMediatorAds(AdType::RewardedVideo);
  IAdsImplementation& impl = *adsImplementation();
  // The order is a contract with Deinitialize, which removes these listeners by index 0 to 4.
  // Adding or moving one means changing the indexes and the size test there.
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
  // Done before the back end is tested, so the limiter stops following the remote values even when
  // the back end is already gone.
  if (s.initialData.adsLimiter) s.initialData.adsLimiter->Deinitialize();
  if (!adsImplementation()) return;
  IAdsImplementation& impl = *adsImplementation();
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
  if (!adsImplementation() || !s.initialData.adsLimiter) return false;
  // Evaluated left to right and stops at the first failure, so the back end is not asked about an
  // ad the limiter forbids.
  return s.initialData.adsLimiter->CanProposeAdsInGame() && s.initialData.adsLimiter->IsAdProposeAvailable(adType) &&
         adsImplementation()->IsAdAvailable(adType) && engine::Application::InternetReachable();
}

void AdsManager::AttemptShowAd(AdType adType, AdHandler handler, std::function<void()> callback,
                               const std::string& placement) {
  State& s = state();
  if (!adsImplementation()) {
    Trace("AttemptShowAd", adType, handler, "no ads set up");
    return;
  }
  // IsAdAvailable's conditions in its order, each asked once, so the trace can say which failed.
  AdsLimiter& limiter = *s.initialData.adsLimiter;
  const char* refused = !limiter.CanProposeAdsInGame()                ? "refused: ads off"
                        : !limiter.IsAdProposeAvailable(adType)       ? "refused by the limiter"
                        : !adsImplementation()->IsAdAvailable(adType) ? "not loaded"
                        : !engine::Application::InternetReachable()   ? "refused: no internet"
                                                                      : nullptr;
  if (refused) {
    Trace("AttemptShowAd", adType, handler, refused);
    // Any refusal also requests a load, even one by the limiter, so that a later attempt can find
    // an ad ready.
    adsImplementation()->LoadMediatorAds(adType);
    return;
  }
  // One requester is kept per type, and a newer request of the same type replaces it. Later
  // notifications of that type are then credited to the newer one.
  switch (adType) {
    case AdType::RewardedVideo: s.requestedRewardedVideoHandler = handler; break;
    case AdType::Interstitial: s.requestedInterstitialHandler = handler; break;
    case AdType::Banner: s.requestedBannerHandler = handler; break;
    default:
      // Not thrown: the not-implemented error is reported with its own text and the request dropped.
      Trace("AttemptShowAd", adType, handler, "not implemented");
      engine::LogError("adType = " + std::string(AdTypeName(adType)));
      return;
  }
  Trace("AttemptShowAd", adType, handler, "show");
  // Queued before the show call, so a back end that reports the reward from inside that call still
  // finds the action. Interstitials and banners are queued too, usually with an empty action.
  s.callbacks.emplace_back(handler, std::move(callback));
  adsImplementation()->ShowMediatorAds(adType, placement);
}

void AdsManager::HideAd(AdType adType) {
  engine::Log("HideAd. AdType = " + std::string(AdTypeName(adType)) + ".");
  if (adsImplementation()) adsImplementation()->HideMediatorAds(adType);
}

void AdsManager::OnRunStarted() {
  if (AdsLimiter* limiter = adsLimiter()) limiter->OnRunStarted();
}

void AdsManager::ShowEditorAd(AdType adType, const std::string& placement) {
  if (!IsFullScreen(adType)) return;
  // Follows the order shown, rewarded, closed, through the same handlers the back end's events
  // use, so pausing, the cool-down and listeners behave alike. The requester is whichever was last
  // remembered for the type.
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
  Trace("Shown", adType, h);
  if (IsFullScreen(adType) && state().initialData.adsLimiter) state().initialData.adsLimiter->OnFullScreenAdShown(adType);
  // The game is paused before the listeners run, so they already see it paused.
  if (IsFullScreen(adType) && state().initialData.SetGamePaused) state().initialData.SetGamePaused(true, h);
  OnAdShowed.Invoke(h, adType);
}

void AdsManager::OnAdHidedEvent(AdType adType) {
  State& s = state();
  AdHandler h = GetRequestedHandler(adType);
  Trace("Closed", adType, h);
  // The close time is stored before listeners hear of the close, so an interstitial requested by
  // one of them is measured from this moment. With a cool-down of 30, the base limiter allows the
  // next one only once more than 30 s have passed.
  if (IsFullScreen(adType)) {
    // A closed rewarded video restarts the interstitial cool-down too.
    if (s.initialData.adsLimiter) s.initialData.adsLimiter->UpdateLastAdWatchTime(AdType::Interstitial);
    if (s.initialData.SetGamePaused) s.initialData.SetGamePaused(false, h);
  }
  if (adsImplementation()) adsImplementation()->LoadMediatorAds(adType);
  OnAdHided.Invoke(h, adType);
}

// Resumes the game but leaves the stored watch time alone, so a failed ad does not start a new
// cool-down.
void AdsManager::OnAdShowFailedEvent(AdType adType) {
  AdHandler h = GetRequestedHandler(adType);
  Trace("Failed", adType, h);
  if (IsFullScreen(adType) && state().initialData.SetGamePaused) state().initialData.SetGamePaused(false, h);
  OnAdFailed.Invoke(h, adType);
}

void AdsManager::OnAdAvailabilityChangedEvent(AdType) { OnAdAvailabilityChanged.Invoke(); }

void AdsManager::OnShouldGiveRewardEvent(const std::string& placement) {
  State& s = state();
  AdHandler h = s.requestedRewardedVideoHandler;
  // By identity: two dead requesters are not the same one.
  auto same = [&](const auto& pair) { return pair.first.Id() == h.Id(); };
  // The first of its pairs that has an action: an interstitial the same requester asked for
  // earlier (no action) must not swallow the reward.
  auto it = std::find_if(s.callbacks.begin(), s.callbacks.end(),
                         [&](const auto& pair) { return same(pair) && static_cast<bool>(pair.second); });
  std::function<void()> reward;
  // Copied out because the erase below destroys the pair the iterator points at.
  if (it != s.callbacks.end()) reward = it->second;
  // Drops all pairs of this requester, not just the rewarded one. With (A, empty), (A, action),
  // (B, other) and A rewarded, the action is taken from the second pair and only B's remains, so
  // A's action cannot run twice.
  std::erase_if(s.callbacks, same);
  // Run after the list is settled: the action may ask for the next ad.
  // A requester that is gone gets nothing: its action would reach a dead object.
  bool requesterGone = h.Id().generation != 0 && !h;
  Trace("Rewarded", AdType::RewardedVideo, h,
        !reward ? "no reward action" : requesterGone ? "requester gone" : "reward given");
  // A request made without a requester has generation zero, does not count as gone, and still gets
  // its action. The event below is raised whether or not an action ran.
  if (reward && !requesterGone) reward();
  OnShouldGiveReward.Invoke(h, placement);
}

void AdsManager::Reset() {
  // Must precede the new state, which discards the listener ids and the back end pointer needed to
  // unsubscribe.
  Deinitialize();
  state() = State{};
}

}  // namespace Module::MarketingSDK
