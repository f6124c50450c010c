// The ad formats; written into text (preference keys, messages) by name, never by number.
#pragma once

#include <cstdint>
#include <string_view>

namespace Module::MarketingSDK {

enum class AdType : int32_t { None = 0, Interstitial = 1, RewardedVideo = 2, Banner = 3 };

std::string_view AdTypeName(AdType type);

}  // namespace Module::MarketingSDK
