/*
 * Maps ad formats to names; AdsLimiter builds preference keys from them, so renaming one loses its
 * stored time.
 */
#include "game/marketing/AdType.h"

namespace Module::MarketingSDK {

std::string_view AdTypeName(AdType type) {
  switch (type) {
    case AdType::None: return "None";
    case AdType::Interstitial: return "Interstitial";
    case AdType::RewardedVideo: return "RewardedVideo";
    case AdType::Banner: return "Banner";
  }
  return "None";
}

}  // namespace Module::MarketingSDK
