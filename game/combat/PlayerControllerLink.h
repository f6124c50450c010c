// What combat and health ask of the player controller: entering the stun state. The player
// controller implements it; until it exists, StandInFlightController does.
#pragma once

class PlayerControllerLink {
 public:
  virtual ~PlayerControllerLink() = default;
  // State = Stun (the controller ignores it while already stunned).
  virtual void SetStunState() = 0;
};
