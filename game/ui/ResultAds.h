// The result screens' calls to advertising, in one place.
#pragma once

#include <functional>

namespace engine {
class Component;
}

namespace ResultAds {

bool IsRewardedReady();
// Returns at once; the requester is the screen or button asking.
void ShowInterstitial(engine::Component& requester);
void ShowRewarded(engine::Component& requester, std::function<void()> reward);

}  // namespace ResultAds
