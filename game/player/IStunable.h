// Something that can be stunned: the hero's health, which hands the stun to his controller. It
// lives with the health in game/player, so combat (the phase boss's reflected beam) reaches it
// from above.
#pragma once

namespace TembroLib {

class IStunable {
 public:
  virtual ~IStunable() = default;
  virtual void Stun() = 0;
};

}  // namespace TembroLib
