// What the controller and its states ask of the hero's shooting component (game/combat's Player,
// a folder above this one): whether he may and does fire, and allowing or forbidding it as flights
// and stuns begin and end.
#pragma once

class PlayerShooting {
 public:
  virtual ~PlayerShooting() = default;
  virtual bool CanShoot() const = 0;
  virtual bool IsShooting() const = 0;
  virtual void SetShootability(bool canShoot) = 0;
};
