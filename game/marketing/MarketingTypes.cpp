#include "game/marketing/MarketingTypes.h"

#include <memory>

#include "engine/core/TypeBuilder.h"
#include "game/core/GameManager.h"
#include "game/marketing/AdsLifecycle.h"
#include "game/marketing/AdsManager.h"
#include "game/marketing/ConcreteAdsLimiter.h"
#include "game/marketing/SdkAdsMediator.h"

void RegisterMarketingTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  using namespace Module::MarketingSDK;
  engine::TypeBuilder<SdkAdsMediator>("SdkAdsMediator").Base<engine::Component>();
  engine::TypeBuilder<AdsLifecycle>("AdsLifecycle").Base<engine::Component>();

  // The game manager's first frame: the game's limiter, the adapter, no pause callback; the banner
  // once the SDK is ready.
  GameManager::onFirstFrame.AddListener([] {
    AdsManager::InitialData data;
    data.adsLimiter = std::make_shared<ConcreteAdsLimiter>();
    AdsManager::SetData(std::move(data), SdkAdsMediator::Instance());
    if (!SdkAdsMediator::Instance()) return;  // a scene without the adapter plays without ads
    AdsManager::Initialize([] { AdsManager::AttemptShowAd(AdType::Banner, GameManager::Instance()); });
  });
}
