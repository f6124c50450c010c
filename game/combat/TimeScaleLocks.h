// The game's one slow-motion switch: a set of holders. While any holder is in the set the time
// scale is the slow value and the physics step shrinks by the same factor, so the number of steps
// per real second stays the same. Holders are kept by handle, so a dead holder's slot is never
// mistaken for a new object at the same address. While the game is paused (`paused`: time scale 0)
// the set and the physics step change but the time scale stays 0, so a lock ending in real time
// cannot resume a paused game; the resume sets the speed from the set.
#pragma once

#include <vector>

#include "engine/core/Ref.h"

class TimeScaleLocks {
 public:
  // `baseFixedDeltaTime` is the physics step at normal speed.
  void SetBase(float baseFixedDeltaTime) { baseFixedDeltaTime_ = baseFixedDeltaTime; }
  float BaseFixedDeltaTime() const { return baseFixedDeltaTime_; }

  // Slows the game when the set was empty; a holder already in the set is not added twice.
  // False when the sender was already holding.
  bool Begin(const engine::RefTarget& sender, float slowScale, bool paused);
  // Drops the sender if present; an empty set (after the removal) always restores normal speed.
  // False when the sender was not holding.
  bool End(const engine::RefTarget& sender, bool paused);
  // Drops every holder and restores normal speed and the base physics step. Returns how many held.
  int Clear(bool paused);
  int Count() const { return static_cast<int>(holders_.size()); }
  bool Holds(const engine::RefTarget& sender) const;

 private:
  void Apply(float scale, bool paused) const;

  std::vector<engine::HandleId> holders_;
  float baseFixedDeltaTime_ = 0.02f;
};
