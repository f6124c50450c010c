// What the rate-us request looks like to the player: a strip across the top of the screen, over
// the result screen of the level that made it due ("Enjoying Skyrail?" with "Rate" and "Later").
// It covers nothing the result screen needs, takes only the touches on it, and goes with the play
// scene (the next attempt) or with either button. "Rate" would open the store page on a phone;
// here there is no store, so it closes like "Later". Trace lines "RateUsPanel.Shown",
// "RateUsPanel.Rate" and "RateUsPanel.Later".
#pragma once

namespace engine {
class World;
}

class RateUsPanel {
 public:
  static void Show(engine::World& world, int level);
  static bool IsShown();
  static void Rate();
  static void Later();
};
