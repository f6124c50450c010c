/*
 * Keeps a list of the hit boxes inside an explosive's trigger and hurts them all when it goes off.
 * Trigger entries and exits maintain the list, and a collision with the hero calls DestroyThis
 * directly. DestroyThis runs the whole blast in order: mark dead, damage the listed receivers,
 * spawn the effect, remove the object. The two concrete explosives differ only in their name and
 * in the configuration block they read.
 */
#include "game/combat/ExplosiveObject.h"

#include "engine/core/Quaternion.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/core/Transform.h"
#include "engine/data/Instantiate.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "game/combat/DamageReceiver.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"

namespace {
DamageReceiver* ReceiverOf(engine::Collider& collider) { return collider.Object().GetComponent<DamageReceiver>(); }

// The tag may sit on the collider's own object or on the object of the body it belongs to, so a
// limb without the tag still counts as the hero.
bool IsPlayer(const engine::Collision& collision) {
  if (collision.collider && collision.collider->Object().CompareTag("Player")) return true;
  return collision.rigidBody && collision.rigidBody->Object().CompareTag("Player");
}
}  // namespace

// Points into the configuration, or is null without one; OnCreateDamageObject copies the block,
// and on null keeps the default settings.
const GameSettings::ExplosiveObjectSettings* ExplosionBarrel::ConfigSettings() const {
  const ::GameConfig* config = GameManager::GameConfig();
  return config ? &config->explosiveBarrelSettings : nullptr;
}

const GameSettings::ExplosiveObjectSettings* ExplosionTNT::ConfigSettings() const {
  const ::GameConfig* config = GameManager::GameConfig();
  return config ? &config->explosiveTNTSettings : nullptr;
}

void ExplosiveObject::Visit(engine::FieldVisitor& v) {
  DamageObject::Visit(v);
  v.Field("explosionParticlePrefab", explosionParticlePrefab);
  // Without its effect a blast would be invisible; the designer has to name one.
  if (v.IsReading() && !explosionParticlePrefab)
    v.ReportError("explosionParticlePrefab", "an explosive needs the template of its explosion effect");
}

void ExplosiveObject::OnCreateDamageObject() {
  if (const ExplosiveObjectSettings* s = ConfigSettings()) settings = *s;
  SetHP(settings.HP);
}

void ExplosiveObject::OnTriggerEnter(engine::Collider& other) {
  if (DamageReceiver* receiver = ReceiverOf(other)) damageReceivers.emplace_back(receiver);
}

// Removes one entry per exit, so a receiver that entered through two colliders stays listed until
// the second one leaves. Returning right after the erase matters, because erase invalidates the
// iterator.
void ExplosiveObject::OnTriggerExit(engine::Collider& other) {
  DamageReceiver* receiver = ReceiverOf(other);
  if (!receiver) return;
  for (auto it = damageReceivers.begin(); it != damageReceivers.end(); ++it) {
    if (it->Get() == receiver) {
      damageReceivers.erase(it);
      return;
    }
  }
}

void ExplosiveObject::OnCollisionEnter(const engine::Collision& collision) {
  if (IsPlayer(collision)) DestroyThis();
}

void ExplosiveObject::DamageAllObjects(float damage) {
  // By index and by value: a chained blast may touch this list while it is walked.
  for (size_t i = 0; i < damageReceivers.size(); ++i) {
    engine::Ref<DamageReceiver> entry = damageReceivers[i];
    if (DamageReceiver* receiver = entry.Get()) receiver->TryReceivePureDamage(damage);
  }
}

void ExplosiveObject::DestroyThis() {
  // Dead before the blast, so a chain that reaches back here stops.
  SetIsDead(true);
  TraceDeath();
  // Checked first so that the strings are not built when tracing is off. The count is taken before
  // the blast can change the list.
  if (engine::trace::Enabled())
    engine::trace::Write("event", std::string(ClassName()) + ".DamageAllObjects",
                         engine::trace::Args().Add(Object().Name()).Add(settings.damageAmount)
                             .Add(static_cast<int>(damageReceivers.size())));
  DamageAllObjects(settings.damageAmount);
  // Spawned while the object can still give its position; the identity rotation keeps the effect
  // level however the explosive has tumbled.
  if (explosionParticlePrefab)
    engine::Instantiate(explosionParticlePrefab, GetTransform().Position(), engine::Quaternion::Identity());
  engine::Destroy(Object());
}
