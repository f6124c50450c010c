// A surface that bounces the laser; the laser hands it every step's hit.
#pragma once

#include "engine/core/Vector3.h"

namespace TembroLib {

class IReflectable {
 public:
  virtual ~IReflectable() = default;
  virtual void Reflect(engine::Vector3 point, engine::Vector3 normal, engine::Vector3 direction) = 0;
};

}  // namespace TembroLib
