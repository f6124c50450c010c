// Something with hit points that the laser and explosions can hurt (through a hit box).
#pragma once

namespace TembroLib {

class IDamageReceiver {
 public:
  virtual ~IDamageReceiver() = default;
  virtual float HP() const = 0;
  virtual void SetHP(float hp) = 0;
  virtual bool IsDead() const = 0;
  virtual void SetIsDead(bool dead) = 0;
  // Continuous damage: damagePerSecond × deltaTime.
  virtual void ReceiveDamage(float damagePerSecond, float deltaTime) = 0;
  virtual void ReceivePureDamage(float damage) = 0;
  virtual void DestroyThis() = 0;
};

}  // namespace TembroLib
