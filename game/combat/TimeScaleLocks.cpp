/*
 * Keeps time scale and physics step in line with whether the list of holders is empty.
 */
#include "game/combat/TimeScaleLocks.h"

#include <algorithm>

#include "engine/core/Time.h"

bool TimeScaleLocks::Holds(const engine::RefTarget& sender) const {
  return std::find(holders_.begin(), holders_.end(), sender.Handle()) != holders_.end();
}

bool TimeScaleLocks::Begin(const engine::RefTarget& sender, float slowScale) {
  // Only the first holder sets the speed: a base step of 0.02 at 0.4 becomes 0.008, and a second
  // holder asking for 0.2 joins without changing either value.
  if (holders_.empty()) {
    engine::Time::SetTimeScale(slowScale);
    engine::Time::SetFixedDeltaTime(baseFixedDeltaTime_ * slowScale);
  }
  if (Holds(sender)) return false;
  holders_.push_back(sender.Handle());
  return true;
}

int TimeScaleLocks::Clear() {
  // Counted before the list is emptied, or the result would be 0.
  const int held = Count();
  holders_.clear();
  engine::Time::SetTimeScale(1);
  engine::Time::SetFixedDeltaTime(baseFixedDeltaTime_);
  return held;
}

bool TimeScaleLocks::End(const engine::RefTarget& sender) {
  auto it = std::find(holders_.begin(), holders_.end(), sender.Handle());
  const bool held = it != holders_.end();
  if (held) holders_.erase(it);
  if (holders_.empty()) {
    engine::Time::SetTimeScale(1);
    engine::Time::SetFixedDeltaTime(baseFixedDeltaTime_);
  }
  return held;
}
