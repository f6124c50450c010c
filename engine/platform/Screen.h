// The screen the game draws to: its size in pixels and its density. The backend sets it (a headless
// run has a virtual screen of the window's size); interface scaling and scripts read it.
#pragma once

namespace engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;
  static constexpr float kDefaultDpi = 96.0f;

  static int Width();
  static int Height();
  static float Dpi();
  static void SetSize(int width, int height);
  static void SetDpi(float dpi);
};

}  // namespace engine
