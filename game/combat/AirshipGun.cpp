/*
 * Turns a gun towards its target and fires a visible shot, both on events of the enemy above it.
 * Noticing the hero stores the target and starts the aiming routine; the kill event calls Shot,
 * which uses the same target and so does nothing if the hero was never noticed.
 */
#include "game/combat/AirshipGun.h"

#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/data/Instantiate.h"
#include "game/combat/Airship.h"
#include "game/combat/GunAim.h"
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"

void AirshipGun::Visit(engine::FieldVisitor& v) {
  v.Field("thisGunBoneTransform", thisGunBoneTransform);
  v.Field("fireFX", fireFX);
  v.Field("bulletObj", bulletObj);
  // Its ancestors are built (with their components) before it is read.
  if (v.IsReading() && !GetComponentInParent<Airship>(true))
    v.ReportError("", "an airship gun must be inside an airship (an object with an Airship above it)");
}

void AirshipGun::OnCreate() {
  airship_.Reset(GetComponentInParent<Enemy>(true));
  if (Enemy* enemy = airship_.Get()) {
    enemy->OnPlayerEnterReactZoneEvent.AddListener(this, &AirshipGun::OnPlayerEnterReactZone);
    enemy->OnKillPlayerEvent.AddListener(this, &AirshipGun::Shot);
  }
}

void AirshipGun::OnPlayerEnterReactZone(engine::Transform* targetPlayer) {
  // A gun already blown off takes no target.
  if (!Object().ActiveInHierarchy()) return;
  target.Reset(targetPlayer);
  StartRoutine(ProcessAiming());
}

engine::Routine AirshipGun::ProcessAiming() {
  while (true) {
    engine::Transform* t = target.Get();
    // The target is looked up again each frame, and aiming ends once it no longer exists.
    if (!t) co_return;
    if (engine::Transform* bone = thisGunBoneTransform.Get()) GunAim::Step(*bone, *t, engine::Time::DeltaTime());
    co_await engine::NextFrame{};
  }
}

void AirshipGun::Shot() {
  engine::Transform* t = target.Get();
  const ::StageManager* stage = GameManager::StageManager();
  if (!t || (stage && stage->isLevelEnded())) return;
  // A gun blown off before the kill is gone from the airship: it must not fire from mid-air.
  if (!Object().ActiveInHierarchy()) return;
  engine::SceneObject* fx = fireFX.Get();
  // The effect object also supplies the bullet's starting point, so without it there is no shot at
  // all.
  if (!fx) return;
  fx->SetActive(true);
  const engine::Vector3 from = fx->GetTransform().Position();
  if (engine::trace::Enabled())
    engine::trace::Write("event", "AirshipGun.Shot", engine::trace::Args().Add(Object().Name()).Add(t->Position().x).Add(t->Position().y).Add(t->Position().z));
  // The difference of the two positions is the direction from muzzle to target, so the bullet's
  // forward axis points at the hero.
  if (bulletObj) engine::Instantiate(bulletObj, from, engine::Quaternion::LookRotation(t->Position() - from));
}
