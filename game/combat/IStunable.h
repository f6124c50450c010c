// Something that can be stunned (the hero's health).
#pragma once

namespace TembroLib {

class IStunable {
 public:
  virtual ~IStunable() = default;
  virtual void Stun() = 0;
};

}  // namespace TembroLib
