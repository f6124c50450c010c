// A surface that bounces the laser, handed the beam's hit point, normal and direction. Nothing
// implements it yet, so the laser does not look for it on every hit; the first surface that does
// brings that lookup with it.
#pragma once

#include "engine/core/Vector3.h"

namespace TembroLib {

class IReflectable {
 public:
  virtual ~IReflectable() = default;
  virtual void Reflect(engine::Vector3 point, engine::Vector3 normal, engine::Vector3 direction) = 0;
};

}  // namespace TembroLib
