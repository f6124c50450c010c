/*
 * Decides when to ask for a rating. The launch, day and level checks all raise the flag
 * showRateUs, which lives in memory, while the values they compare are in the preference store.
 * Init runs the first two checks; TryShowRateUs runs the third, then acts on the flag. If the
 * process ends before that, the stored values raise the flag again later.
 */
#include "game/marketing/RateUsController.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/PreferenceStore.h"

using engine::Clock;
using engine::PreferenceStore;

namespace {
constexpr const char* kLaunches = "GameLaunched";
constexpr const char* kDate = "DateInitialized";
constexpr const char* kLevel = "LevelRateUs";
constexpr int64_t kTwoDays = 2 * 86400 * Clock::TicksPerSecond;

// The trace names the first reason alone: once the flag is up, further reasons add no line until a
// reset.
void Due(std::string_view why) {
  if (!RateUsController::showRateUs)
    engine::trace::Write("rateus", "RateUsController.Due", engine::trace::Args().Add(why));
  RateUsController::showRateUs = true;
}
}  // namespace

std::string RateUsController::FormatDate(int64_t localTicks) {
  // The ISO text of the ticks read as UTC is the local date, without the zone.
  std::string iso = Clock::FormatIso8601(localTicks);  // 2026-12-23T12:00:00[.f]Z
  iso.pop_back();
  const int64_t fraction = localTicks % Clock::TicksPerSecond;
  // Keeps the 19 characters up to the seconds, because the fraction in the ISO text is optional.
  // The one added below is padded to seven digits, 5 ticks giving ".0000005", which makes the 27
  // characters ParseDate demands.
  iso = iso.substr(0, 19);
  char buf[16];
  std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(fraction));
  return iso + buf;
}

std::optional<int64_t> RateUsController::ParseDate(std::string_view text) {
  // Exactly the written form: a date from another form could read as another day.
  if (text.size() != 27 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      text[19] != '.')
    return std::nullopt;
  int64_t ticks = 0;
  if (!Clock::ParseIso8601(text, &ticks, nullptr)) return std::nullopt;
  return ticks;
}

void RateUsController::Init() {
  CheckGameLaunches();
  CheckDaysPassed();
}

void RateUsController::CheckGameLaunches() {
  // The flag is static, so reloading the play scene in the same process does not count as another
  // launch.
  if (!isFirstLaunch) return;
  const int launches = PreferenceStore::GetInt(kLaunches, 0);
  // At the int limit the count stays there.
  const int n = launches < 0 ? 1 : launches == INT32_MAX ? launches : launches + 1;
  PreferenceStore::SetInt(kLaunches, n);
  if (n >= 3) Due("launches");
  isFirstLaunch = false;
}

int64_t RateUsController::GetStartDate() {
  if (!PreferenceStore::HasKey(kDate)) PreferenceStore::SetString(kDate, FormatDate(Clock::LocalNow()));
  const std::string text = PreferenceStore::GetString(kDate, "");
  if (std::optional<int64_t> date = ParseDate(text)) return *date;
  const int64_t now = Clock::LocalNow();
  std::string shown = text.size() > 40 ? text.substr(0, 37) + "..." : text;
  engine::LogWarning("RateUsController: preference '" + std::string(kDate) + "' holds \"" + shown +
                     "\", which is no date of the form 2026-12-23T12:00:00.0000000; the start date is now");
  // Storing a readable date keeps the next call from warning again.
  PreferenceStore::SetString(kDate, FormatDate(now));
  return now;
}

void RateUsController::CheckDaysPassed() {
  // Exactly two days is not yet due, and a clock set back gives a negative difference, which is
  // not due either.
  if (Clock::LocalNow() - GetStartDate() > kTwoDays) Due("days");
}

void RateUsController::CheckLevelCondition(int level) {
  // After a reset at level 5, level 7 is not due and level 8 is. The subtraction is done in 64
  // bits so that no stored value can overflow it.
  if (static_cast<int64_t>(level) - PreferenceStore::GetInt(kLevel, 0) >= 3) Due("level");
}

void RateUsController::TryShowRateUs(int level) {
  CheckLevelCondition(level);
  if (!showRateUs) return;
  // Resets before showing, so the callback already finds the flag down; the reset also happens
  // when no callback is set.
  ResetRateUsConditions(level);
  if (show) show(level);
}

void RateUsController::ResetRateUsConditions(int level) {
  showRateUs = false;
  PreferenceStore::SetInt(kLaunches, 0);
  PreferenceStore::SetString(kDate, FormatDate(Clock::LocalNow()));
  PreferenceStore::SetInt(kLevel, level);
  engine::trace::Write("rateus", "RateUsController.Reset", engine::trace::Args().Add(level));
}
