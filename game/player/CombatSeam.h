// What the movement code needs of the hero's shooting component and his health, until the combat
// subsystem's `Player` and `Health` land: the combat subsystem implements these (or replaces the
// fields that hold them) and this file goes.
#pragma once

#include "engine/core/Event.h"

namespace engine {
class SceneObject;
}

class PlayerShootingSeam {
 public:
  virtual ~PlayerShootingSeam() = default;
  virtual bool CanShoot() const = 0;
  virtual bool IsShooting() const = 0;
  virtual void SetShootability(bool canShoot) = 0;
};

class PlayerHealthSeam {
 public:
  virtual ~PlayerHealthSeam() = default;
  // Raised once, when the health runs out: the change that emptied it and what caused it.
  virtual engine::Event<float, engine::SceneObject*>& DeathEvent() = 0;
};
