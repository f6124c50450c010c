#include "game/marketing/AdsLimiter.h"

#include <charconv>

#include "engine/core/Clock.h"
#include "engine/core/Trace.h"
#include "engine/data/PreferenceStore.h"
#include "engine/services/RemoteValues.h"

namespace Module::MarketingSDK {
namespace {
// The stored form of a UTC date: its ticks with the UTC kind flag in bit 62.
constexpr int64_t kUtcKindFlag = int64_t{1} << 62;
constexpr int64_t kTicksMask = (int64_t{1} << 62) - 1;
// The last instant a date can name: 9999-12-31 23:59:59.9999999.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
}  // namespace

// The remote listener captures `this`, so it must be removed before the object goes away.
AdsLimiter::~AdsLimiter() { Deinitialize(); }

std::string AdsLimiter::WatchTimeKey(AdType adType) {
  return "last_interstitial_watch_time_" + std::string(AdTypeName(adType));
}

bool AdsLimiter::IsAdProposeAvailable(AdType adType) { return IsMinSecondsBetweenAdsPassed(adType); }

void AdsLimiter::UpdateRemoteConfigs() { ReadRemoteInt("inters_cd", "30", interstitialsCooldown); }

void AdsLimiter::Initialize() {
  // Drops an earlier subscription first, so calling Initialize twice leaves one listener.
  Deinitialize();
  remoteListener_ = engine::services::RemoteValues::OnUpdated().AddListener([this] { UpdateRemoteConfigs(); });
  UpdateRemoteConfigs();
}

void AdsLimiter::Deinitialize() {
  if (remoteListener_) engine::services::RemoteValues::OnUpdated().RemoveListener(remoteListener_);
  remoteListener_ = 0;
}

bool AdsLimiter::IsMinSecondsBetweenAdsPassed(AdType adType) {
  if (adType == AdType::RewardedVideo || adType == AdType::Banner) return true;
  const int64_t last = GetLastAdWatchTime(adType);
  const int64_t now = engine::Clock::UtcNow();
  // Strictly greater: with a cool-down of 30, exactly 30 s still refuses and 30.1 s passes. With
  // nothing stored, `last` is 0 and the gap is about two thousand years.
  const bool passed = engine::Clock::SecondsBetween(last, now) > interstitialsCooldown;
  if (engine::trace::Enabled()) {
    // Ticks, so a test can place a request exactly at the end of the cool-down.
    engine::trace::Write("ads", "AdsLimiter.Cooldown",
                         engine::trace::Args()
                             .Add(AdTypeName(adType))
                             .Add(static_cast<long long>(last ? now - last : -1))
                             .Add(interstitialsCooldown)
                             .Add(passed));
  }
  return passed;
}

int64_t AdsLimiter::GetLastAdWatchTime(AdType adType) {
  std::string text = engine::PreferenceStore::GetString(WatchTimeKey(adType));
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Missing, empty or not an integer: the minimum date, so nothing is held back.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
  // An integer whose ticks lie past the last date ("-5", every bit set) is no date either: read as
  // one it would hold interstitials back for thousands of years.
  const int64_t ticks = value & kTicksMask;
  return ticks > kMaxTicks ? 0 : ticks;
}

void AdsLimiter::UpdateLastAdWatchTime(AdType adType) { SetLastAdWatchTime(adType, engine::Clock::UtcNow()); }

void AdsLimiter::SetLastAdWatchTime(AdType adType, int64_t ticks) {
  // Ticks of 5 are stored as 4611686018427387909, which is 2^62 + 5, and GetLastAdWatchTime masks
  // that back to 5.
  engine::PreferenceStore::SetString(WatchTimeKey(adType), std::to_string((ticks & kTicksMask) | kUtcKindFlag));
}

void AdsLimiter::ReadRemoteInt(const std::string& key, const std::string& defaultValue, int& target) {
  std::string text = engine::services::RemoteValues::GetValue(key, defaultValue);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "45" is taken, while "45s", an empty text or a value too
  // large for int keeps the old target.
  const bool good = !text.empty() && ec == std::errc() && end == text.data() + text.size();
  if (good) target = value;
  engine::trace::Write("ads", "AdsLimiter.RemoteValue",
                       engine::trace::Args().Add(key).Add(text).Add(target).Add(good ? "taken" : "not an integer: kept"));
}

}  // namespace Module::MarketingSDK
