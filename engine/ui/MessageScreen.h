// Two screens the application shows by itself, built by code so that they need no asset (the data
// may be what is broken): a notice strip across the top for a few seconds (progress cannot be
// saved), and an error screen that covers everything and stays (the game's data cannot be loaded).
// Both draw above every other canvas, the ad overlay included; the error screen takes every touch.
#pragma once

#include <string_view>

namespace engine {

class World;

class MessageScreen {
 public:
  // Real seconds, so a paused game still takes it down.
  static void ShowNotice(World& world, std::string_view text, float seconds = 6.0f);
  // Also stops the game's time: nothing behind it plays on.
  static void ShowError(World& world, std::string_view title, std::string_view details);
};

}  // namespace engine
