/*
 * Adds each frame to totals the caller owns, and turns them into a rate when the window closes.
 */
#include "game/rendering/FrameRateWindow.h"

#include <cmath>

namespace Rendering {

bool FrameRateWindow::Add(int& frameCount, double& dt, float& fps, float updateRate, float unscaledDelta) {
  frameCount += 1;
  dt += unscaledDelta;
  // The negated test also keeps a NaN rate from closing a window.
  if (!(updateRate > 0) || dt <= 1.0 / updateRate) return false;
  fps = static_cast<float>(std::round(frameCount / dt * 1000.0) / 1000.0);
  dt = 0;
  frameCount = 0;
  return true;
}

}  // namespace Rendering
