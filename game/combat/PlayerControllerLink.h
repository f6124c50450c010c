// What health and the debug stun key ask of a stand-in for the player controller (on the combat
// test range, where the hero stands still): entering the stun state.
#pragma once

class PlayerControllerLink {
 public:
  virtual ~PlayerControllerLink() = default;
  // State = Stun (the controller ignores it while already stunned).
  virtual void SetStunState() = 0;
};
