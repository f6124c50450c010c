// How often ads may be proposed: a cool-down between interstitials kept in the preference store,
// tuned by the remote values. The game uses ConcreteAdsLimiter, which adds a start level.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "game/marketing/AdType.h"

namespace Module::MarketingSDK {

class AdsLimiter {
 public:
  AdsLimiter() = default;
  virtual ~AdsLimiter();
  AdsLimiter(const AdsLimiter&) = delete;
  AdsLimiter& operator=(const AdsLimiter&) = delete;

  // Seconds from the close of one interstitial (or rewarded video) to the next interstitial.
  int interstitialsCooldown = 0;

  // Master switch.
  virtual bool CanProposeAdsInGame() const { return true; }
  virtual bool IsAdProposeAvailable(AdType adType);
  virtual void UpdateRemoteConfigs();
  // The ads manager's news for limiters that pace by the game's breaks: a full-screen ad (an
  // interstitial or a rewarded video) started showing; the hero's run started. Nothing here.
  virtual void OnFullScreenAdShown(AdType) {}
  virtual void OnRunStarted() {}

  // Follows the remote values: reads them now and whenever fresh ones arrive.
  void Initialize();
  // Stops following the remote values.
  void Deinitialize();

  bool IsMinSecondsBetweenAdsPassed(AdType adType);
  // Ticks (100 ns) since 0001-01-01 UTC; 0 (the minimum date) when nothing valid is stored: no
  // text, text that is no integer, or an integer beyond the last date (9999-12-31).
  int64_t GetLastAdWatchTime(AdType adType);
  void UpdateLastAdWatchTime(AdType adType);
  void SetLastAdWatchTime(AdType adType, int64_t ticks);

  static std::string WatchTimeKey(AdType adType);

 protected:
  // Parses `text` as a 32-bit integer into `target`; anything else leaves it as it was.
  static void ReadRemoteInt(const std::string& key, const std::string& defaultValue, int& target);

 private:
  engine::ListenerId remoteListener_ = 0;
};

}  // namespace Module::MarketingSDK
