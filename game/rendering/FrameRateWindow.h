// The frame rate over windows of 1 / updateRate seconds of unscaled time, as the render-scale
// manager and the frame-rate label both measure it. A window closes on the frame that takes it past
// its length; its rate is its frames over its whole length, overshoot included, and the next window
// starts from nothing (carrying the overshoot into it as well would count that time twice and read
// a steady 44 frames a second as 43). Rates are kept to a thousandth of a frame a second, so a
// steady rate set as a decimal delta reads as that rate whatever the delta's binary rounding.
#pragma once

namespace Rendering {

struct FrameRateWindow {
  static constexpr float kMinUpdateRate = 0.1f;
  static constexpr float kMaxUpdateRate = 10.0f;

  // Counts one frame of `unscaledDelta` seconds into frameCount and dt; true when the window
  // closed, with fps its rate (frameCount and dt then start again from 0).
  static bool Add(int& frameCount, double& dt, float& fps, float updateRate, float unscaledDelta);
};

}  // namespace Rendering
