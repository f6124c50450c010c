#include "game/combat/CombatTypes.h"

#include "engine/core/TypeBuilder.h"
#include "game/combat/Block.h"
#include "game/combat/ChildCollisionTrigger.h"
#include "game/combat/DamageReceiver.h"
#include "game/combat/DebugStunController.h"
#include "game/combat/EnergyBar.h"
#include "game/combat/ExplosionTimeBuff.h"
#include "game/combat/ExplosiveObject.h"
#include "game/combat/Laser.h"
#include "game/combat/LaserController.h"
#include "game/combat/LineController.h"
#include "game/combat/Player.h"
#include "game/combat/StandInFlightController.h"
#include "game/player/Health.h"

void RegisterCombatTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  using engine::Component;
  using engine::TypeBuilder;
  TypeBuilder<DamageObject>("DamageObject").Base<Component>().Expose("SetImmune", &DamageObject::SetImmune);
  TypeBuilder<Block>("Block").Base<DamageObject>();
  TypeBuilder<ExplosiveObject>("ExplosiveObject").Base<DamageObject>();
  TypeBuilder<ExplosionBarrel>("ExplosionBarrel").Base<ExplosiveObject>();
  TypeBuilder<ExplosionTNT>("ExplosionTNT").Base<ExplosiveObject>();
  TypeBuilder<DamageReceiver>("DamageReceiver").Base<Component>();
  TypeBuilder<ChildCollisionTrigger>("ChildCollisionTrigger").Base<Component>();
  TypeBuilder<Laser>("Laser").Base<Component>().Expose("SetLaserDamagePerSecond", &Laser::SetLaserDamagePerSecond);
  TypeBuilder<LaserController>("LaserController").Base<Component>();
  TypeBuilder<LineController>("LineController").Base<Component>();
  TypeBuilder<Player>("Player")
      .Base<Component>()
      .Expose("InitStartValues", &Player::InitStartValues)
      .Expose("SetShootability", &Player::SetShootability)
      .Expose("UpdateEnergy", &Player::UpdateEnergy);
  TypeBuilder<EnergyBar>("EnergyBar").Base<Component>();
  TypeBuilder<ExplosionTimeBuff>("ExplosionTimeBuff").Base<Component>();
  TypeBuilder<StandInFlightController>("StandInFlightController").Base<Component>();
  TypeBuilder<Skyrail::Gameplay::DebugStunController>("DebugStunController").Base<Component>();
  TypeBuilder<Skyrail::Gameplay::HealthSetting>("HealthSetting");
  TypeBuilder<Skyrail::Gameplay::Health>("Health").Base<Component>();
}
