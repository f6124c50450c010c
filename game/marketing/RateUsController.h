// When the player is due to be asked for a store rating: the third launch since the last reset,
// more than 2 days since it, or a finished level 3 or more past the level of the last reset. The
// next level end after any of them resets all three and shows the rate-us panel (RateUsPanel).
//
// Kept in the preference store: "GameLaunched" (launches since the reset), "DateInitialized" (the
// local date and time of the reset, as "2026-12-23T12:00:00.0000000": one fixed form, whatever the
// machine's language) and "LevelRateUs" (the level number passed at the reset). A date text that
// does not read back in that form resets the date to now, with one warning.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class RateUsController {
 public:
  static inline bool isFirstLaunch = true;
  static inline bool showRateUs = false;

  // At every load of the play scene.
  static void Init();
  // At every level end, with the 1-based position of the level in the level list.
  static void TryShowRateUs(int level);

  static void CheckGameLaunches();
  static void CheckDaysPassed();
  static void CheckLevelCondition(int level);
  // The local date of the last reset (written with now when there is none).
  static int64_t GetStartDate();
  static void ResetRateUsConditions(int level);

  // The date text: local ticks as "yyyy-MM-ddTHH:mm:ss.fffffff", and back (nothing for any other text).
  static std::string FormatDate(int64_t localTicks);
  static std::optional<int64_t> ParseDate(std::string_view text);

  // What showing the request means; the game sets it to the panel (tests to a recorder).
  static inline std::function<void(int level)> show;

  // Tests: as the process starts.
  static void ResetProcessState() {
    isFirstLaunch = true;
    showRateUs = false;
  }
};
