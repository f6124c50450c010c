// The ad back end the ads manager drives (the mediation adapter in the game, fakes in tests).
// Subscribing to a notification is AddListener on the event it returns, unsubscribing RemoveListener.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "game/marketing/AdType.h"

namespace Module::MarketingSDK {

class IAdsImplementation {
 public:
  virtual ~IAdsImplementation() = default;

  // An ad of that type started showing.
  virtual engine::Event<AdType>& OnAdShowedEvent() = 0;
  // A full-screen ad was closed.
  virtual engine::Event<AdType>& OnAdHidedEvent() = 0;
  // An ad failed to load or to display.
  virtual engine::Event<AdType>& OnAdShowFailedEvent() = 0;
  virtual engine::Event<AdType>& OnAdAvailabilityChangedEvent() = 0;
  // A rewarded video earned its reward; the argument is the placement.
  virtual engine::Event<const std::string&>& OnShouldGiveRewardEvent() = 0;

  // Loaded and ready to show.
  virtual bool IsAdAvailable(AdType type) = 0;
  // Starts the back end; `callback` runs once it is ready.
  virtual void Initialize(std::function<void()> callback) = 0;
  virtual void Deinitialize() = 0;
  virtual void LoadMediatorAds(AdType type) = 0;
  virtual void ShowMediatorAds(AdType type, const std::string& placement) = 0;
  // Meaningful for the banner only.
  virtual void HideMediatorAds(AdType type) = 0;
};

}  // namespace Module::MarketingSDK
