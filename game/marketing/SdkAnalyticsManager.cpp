#include "game/marketing/SdkAnalyticsManager.h"

namespace Module::MarketingSDK {

void AnalyticsManager::Initialize() {
  // One handler for the run: its IsActivated keeps the SDK from starting twice.
  if (!handler_) handler_ = std::make_unique<AnalyticsHandler>();
  handler_->Initialize();
}

void AnalyticsManager::Deinitialize() {
  if (handler_) handler_->Deinitialize();
}

}  // namespace Module::MarketingSDK
