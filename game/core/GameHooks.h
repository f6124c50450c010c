// Calls the game flow makes into subsystems that arrive later (analytics, the ads manager, the
// loading screen). Each is empty until its subsystem sets it at registration; an empty hook is
// skipped.
#pragma once

#include <functional>

struct GameHooks {
  // The game manager's first frame: analytics start-up.
  static inline std::function<void()> initialiseAnalytics;
  // The game manager's first frame: the ads manager's set-up with its limiter and the mediation
  // adapter; `onReady` runs once the ads SDK is ready (it asks for the banner).
  static inline std::function<void(std::function<void()> onReady)> setUpAds;
  static inline std::function<void()> requestBanner;
  // Before a reload of the play scene.
  static inline std::function<void()> showLoadingScreen;
  // A won level's reward was credited: the interface shows it arrive, then reloads the play scene
  // (empty: the loading screen and the reload at once).
  static inline std::function<void()> reloadAfterCredit;
};
