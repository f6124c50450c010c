/*
 * Reports that no rewarded video is ready and shows nothing; the reward callback is dropped
 * without being called.
 */
#include "game/ui/ResultAds.h"

namespace ResultAds {

bool IsRewardedReady() { return false; }
void ShowInterstitial(engine::Component&) {}
void ShowRewarded(engine::Component&, std::function<void()>) {}

}  // namespace ResultAds
