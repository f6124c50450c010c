// What the stage managers, the tap input and the developer keys need of the hero's player
// component: its slow-motion locks, its energy refill and its laser's place. The player component implements it and
// hands itself to StageProgressManager::SetPlayer when it wakes.
#pragma once

namespace engine {
class RefTarget;
class Transform;
}

class StagePlayer {
 public:
  virtual ~StagePlayer() = default;
  // Slow-motion locks held now (0: normal speed).
  virtual int TimeLockCount() const = 0;
  // Takes and lets go of `holder`'s slow-motion lock.
  virtual void BeginTimeScale(const engine::RefTarget& holder) = 0;
  virtual void EndTimeScale(const engine::RefTarget& holder) = 0;
  // Energy as a fraction of full.
  virtual void UpdateEnergy(float fraction) = 0;
  // The laser's object, whose screen point the aim is measured from; null without one.
  virtual engine::Transform* LaserTransform() = 0;
};
