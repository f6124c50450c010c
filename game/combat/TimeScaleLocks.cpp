/*
 * Scales game speed when the holder set goes from empty to held and back, with Apply as the one
 * place that touches the engine's clock.
 */
#include "game/combat/TimeScaleLocks.h"

#include <algorithm>

#include "engine/core/Time.h"

bool TimeScaleLocks::Holds(const engine::RefTarget& sender) const {
  return std::find(holders_.begin(), holders_.end(), sender.Handle()) != holders_.end();
}

void TimeScaleLocks::Apply(float scale, bool paused) const {
  // A paused game stays at 0 whatever the set does; its resume reads the set for the speed.
  if (!paused) engine::Time::SetTimeScale(scale);
  // With base 0.02 and scale 0.4 the step is 0.008: 50 steps per real second, as at scale 1.
  engine::Time::SetFixedDeltaTime(baseFixedDeltaTime_ * scale);
}

bool TimeScaleLocks::Begin(const engine::RefTarget& sender, float slowScale, bool paused) {
  // Only the first holder's slowScale counts; later ones join without changing the speed.
  if (holders_.empty()) Apply(slowScale, paused);
  if (Holds(sender)) return false;
  holders_.push_back(sender.Handle());
  return true;
}

int TimeScaleLocks::Clear(bool paused) {
  const int held = Count();
  holders_.clear();
  Apply(1, paused);
  return held;
}

bool TimeScaleLocks::End(const engine::RefTarget& sender, bool paused) {
  auto it = std::find(holders_.begin(), holders_.end(), sender.Handle());
  const bool held = it != holders_.end();
  if (held) holders_.erase(it);
  if (holders_.empty()) Apply(1, paused);
  return held;
}
