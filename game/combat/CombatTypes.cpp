/*
 * Tells the engine's TypeBuilder about the combat classes: the name each is registered under, its
 * base, and the methods that can be reached by name. One call to RegisterCombatTypes does it all
 * and later calls do nothing. The list runs from base to derived, so a class from this list that
 * serves as a base stands above the classes built on it; keep to that when adding one. A level
 * check is added along the way.
 */
#include "game/combat/CombatTypes.h"

#include "engine/core/TypeBuilder.h"
#include "game/combat/AimingLine.h"
#include "game/combat/Airship.h"
#include "game/combat/AirshipGun.h"
#include "game/combat/AirshipObject.h"
#include "game/combat/BGController.h"
#include "game/combat/Block.h"
#include "game/combat/Boss.h"
#include "game/combat/BossAnimationController.h"
#include "game/combat/BossPathCheck.h"
#include "game/combat/BossShield.h"
#include "game/combat/BossAddsSequence.h"
#include "game/combat/BossSettings.h"
#include "game/combat/Bullet.h"
#include "game/combat/ChildCollisionTrigger.h"
#include "game/combat/DamageReceiver.h"
#include "game/combat/DebugStunController.h"
#include "game/combat/EnemyAnimationController.h"
#include "game/combat/EnemyRagdollController.h"
#include "game/combat/EnemyReactZone.h"
#include "game/combat/EnemySmall.h"
#include "game/combat/EnemySmallAnimationController.h"
#include "game/combat/EnergyBar.h"
#include "game/combat/ExplosionTimeBuff.h"
#include "game/combat/ExplosiveObject.h"
#include "game/combat/Laser.h"
#include "game/combat/LaserController.h"
#include "game/combat/LineController.h"
#include "game/combat/PhaseBoss.h"
#include "game/combat/PhaseBossLook.h"
#include "game/combat/PhaseBossShield.h"
#include "game/combat/Player.h"
#include "game/combat/Tank.h"
#include "game/core/CoreTypes.h"

void RegisterCombatTypes() {
  // Set before the work starts, so a repeated call returns at once and adds neither the types nor
  // the level check a second time.
  static bool done = false;
  if (done) return;
  done = true;
  using engine::Component;
  using engine::TypeBuilder;
  TypeBuilder<DamageObject>("DamageObject").Base<Component>().Expose("SetImmune", &DamageObject::SetImmune);
  TypeBuilder<Block>("Block").Base<DamageObject>();
  TypeBuilder<ExplosiveObject>("ExplosiveObject").Base<DamageObject>();
  // The chain is spelled out link by link: ExplosionBarrel names ExplosiveObject, which names
  // DamageObject, which names Component.
  TypeBuilder<ExplosionBarrel>("ExplosionBarrel").Base<ExplosiveObject>();
  TypeBuilder<ExplosionTNT>("ExplosionTNT").Base<ExplosiveObject>();
  TypeBuilder<DamageReceiver>("DamageReceiver").Base<Component>();
  TypeBuilder<ChildCollisionTrigger>("ChildCollisionTrigger").Base<Component>();
  TypeBuilder<Laser>("Laser").Base<Component>().Expose("SetLaserDamagePerSecond", &Laser::SetLaserDamagePerSecond);
  TypeBuilder<LaserController>("LaserController").Base<Component>();
  TypeBuilder<LineController>("LineController").Base<Component>();
  // The string and the method pointer are independent. Renaming the method in C++ stops the build
  // here, while a change to the string compiles and silently changes the name callers must use.
  TypeBuilder<Player>("Player")
      .Base<Component>()
      .Expose("InitStartValues", &Player::InitStartValues)
      .Expose("SetShootability", &Player::SetShootability)
      .Expose("UpdateEnergy", &Player::UpdateEnergy);
  TypeBuilder<EnergyBar>("EnergyBar").Base<Component>();
  TypeBuilder<ExplosionTimeBuff>("ExplosionTimeBuff").Base<Component>();
  // The registered name leaves out the namespace, so a class of the same name in another namespace
  // would collide with this one.
  TypeBuilder<Skyrail::Gameplay::DebugStunController>("DebugStunController").Base<Component>();
  TypeBuilder<Enemy>("Enemy").Base<DamageObject>();
  TypeBuilder<EnemySmall>("EnemySmall").Base<Enemy>();
  TypeBuilder<Tank>("Tank").Base<Enemy>();
  TypeBuilder<Airship>("Airship").Base<Enemy>();
  // KillPlayer is virtual from Enemy down, so a call through this pointer runs the override of the
  // object's real class.
  TypeBuilder<Boss>("Boss")
      .Base<Enemy>()
      .Expose("ReactToPlayer", &Boss::ReactToPlayer)
      .Expose("KillPlayer", &Boss::KillPlayer);
  TypeBuilder<BossShield>("BossShield")
      .Base<Component>()
      .Expose("ActivateShield", &BossShield::ActivateShield)
      .Expose("ThrowShield", &BossShield::ThrowShield)
      .Expose("ReturnShield", &BossShield::ReturnShield);
  TypeBuilder<EnemyReactZone>("EnemyReactZone").Base<Component>();
  TypeBuilder<EnemyAnimationController>("EnemyAnimationController").Base<Component>();
  TypeBuilder<EnemySmallAnimationController>("EnemySmallAnimationController").Base<EnemyAnimationController>();
  TypeBuilder<BossAnimationController>("BossAnimationController").Base<EnemyAnimationController>();
  TypeBuilder<EnemyRagdollController>("EnemyRagdollController").Base<Component>();
  TypeBuilder<Bullet>("Bullet").Base<Component>().Expose("DestroyThis", &Bullet::DestroyThis);
  TypeBuilder<AimingLine>("AimingLine").Base<Component>();
  TypeBuilder<AirshipGun>("AirshipGun").Base<Component>();
  TypeBuilder<AirshipObject>("AirshipObject").Base<Component>();
  TypeBuilder<BGController>("BGController").Base<Component>();
  AddLevelCheck(&CheckBossPaths);
  // The one entry without a Base: these settings are an Asset, not a Component on a scene object.
  TypeBuilder<BossSettings>("BossSettings");
  TypeBuilder<PhaseBoss>("PhaseBoss")
      .Base<Enemy>()
      .Expose("ReactToPlayer", &PhaseBoss::ReactToPlayer)
      .Expose("KillPlayer", &PhaseBoss::KillPlayer)
      .Expose("DestroyThis", &PhaseBoss::DestroyThis);
  // Not a kind of BossShield: its base is DamageObject, so it has hit points and a death of its
  // own, while BossShield is a plain component that takes no damage.
  TypeBuilder<Skyrail::Gameplay::PhaseBossShield>("PhaseBossShield")
      .Base<DamageObject>()
      .Expose("DestroyThis", &Skyrail::Gameplay::PhaseBossShield::DestroyThis);
  TypeBuilder<PhaseBossLook>("PhaseBossLook").Base<Component>();
  TypeBuilder<Skyrail::Gameplay::BossAddsSequence>("BossAddsSequence").Base<Component>();
}
