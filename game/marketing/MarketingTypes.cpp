#include "game/marketing/MarketingTypes.h"

#include <memory>

#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/services/Attribution.h"
#include "game/core/GameManager.h"
#include "game/marketing/AdsLifecycle.h"
#include "game/marketing/AdsManager.h"
#include "game/marketing/AnalyticsManager.h"
#include "game/marketing/AttributionKeySetter.h"
#include "game/marketing/RateUsController.h"
#include "game/marketing/RateUsPanel.h"
#include "game/marketing/SdkAnalyticsManager.h"
#include "game/marketing/ConcreteAdsLimiter.h"
#include "game/marketing/SdkAdsMediator.h"

void RegisterMarketingTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  using namespace Module::MarketingSDK;
  engine::TypeBuilder<SdkAdsMediator>("SdkAdsMediator").Base<engine::Component>();
  engine::TypeBuilder<AdsLifecycle>("AdsLifecycle").Base<engine::Component>();
  engine::services::RegisterServicesTypes();
  engine::TypeBuilder<::AnalyticsManager>("AnalyticsManager").Base<engine::Component>();
  engine::TypeBuilder<AttributionKeySetter>("AttributionKeySetter").Base<engine::Component>();

  // The game manager's first frame: the analytics module starts first (its listener joins first).
  GameManager::onFirstFrame.AddListener([] { Module::MarketingSDK::AnalyticsManager::Initialize(); });
  // A due rate-us request shows the panel over the result screen.
  RateUsController::show = [](int level) {
    if (engine::World* world = engine::World::Current()) RateUsPanel::Show(*world, level);
  };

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
