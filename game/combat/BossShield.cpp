/*
 * Moves the shield once a frame, in the late step, by one of two rules that isThrowing picks
 * between: copy the mount's pose, or go straight along its own forward axis. The component
 * disables itself on its first frame and waits for ActivateShield, which takes the hero's hips as
 * target. ThrowShield and ReturnShield change only the flag, the trail and the starting pose; the
 * late step does the rest.
 */
#include "game/combat/BossShield.h"

#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "engine/render/TrailRenderer.h"
#include "game/combat/Player.h"
#include "game/combat/RequiredRef.h"
#include "game/core/GameManager.h"
#include "game/core/StageProgressManager.h"

void BossShield::Visit(engine::FieldVisitor& v) {
  if (v.IsReading() && !shieldPlace && !NamesRef(v, "shieldPlace"))
    v.ReportError("shieldPlace", "a boss shield needs its mount: the object on the boss it rides while not thrown");
  v.Field("shieldPlace", shieldPlace);
}

void BossShield::OnFirstFrame() {
  trailRenderer.Reset(GetComponent<engine::TrailRenderer>());
  ShowTrail(false);
  // Idle until the fight starts.
  SetEnabled(false);
}

void BossShield::ShowTrail(bool show) {
  engine::TrailRenderer* trail = trailRenderer.Get();
  if (!trail) return;
  // A fresh streak for each throw, not one from where the last throw ended.
  trail->Clear();
  trail->SetEnabled(show);
}

void BossShield::ActivateShield() {
  target.Reset(nullptr);
  // Without a progress manager, or with a player of another type, target stays null and a throw
  // keeps the rotation the shield already has.
  if (::StageProgressManager* progress = GameManager::StageProgressManager())
    if (auto* player = dynamic_cast<::Player*>(progress->Player())) target.Reset(player->HipsTransform.Get());
  SetEnabled(true);
}

void BossShield::OnLateFrame() {
  engine::Transform& t = GetTransform();
  if (isThrowing) {
    // At 16 units a second a 0.02 s frame moves it 0.32 units; the heading is not corrected in
    // flight.
    t.SetPosition(t.Position() + t.Forward() * (kFlightSpeed * engine::Time::DeltaTime()));
    return;
  }
  if (engine::SceneObject* place = shieldPlace.Get()) {
    t.SetRotation(place->GetTransform().Rotation());
    t.SetPosition(place->GetTransform().Position());
  }
}

void BossShield::ThrowShield() {
  engine::Transform& t = GetTransform();
  // Snapped to the mount first, because the direction below is measured from the shield's own
  // position.
  if (engine::SceneObject* place = shieldPlace.Get()) t.SetPosition(place->GetTransform().Position());
  ShowTrail(true);
  isThrowing = true;
  if (engine::Transform* at = target.Get()) {
    const engine::Vector3 to = at->Position() - t.Position();
    // A zero vector gives no direction to look along, so the rotation is left alone.
    if (to.SqrMagnitude() > 0) t.SetRotation(engine::Quaternion::LookRotation(to));
  }
  if (engine::trace::Enabled()) {
    const engine::Vector3 p = t.Position();
    const engine::Vector3 f = t.Forward();
    engine::trace::Write("event", "BossShield.ThrowShield",
                         engine::trace::Args().Add(p.x).Add(p.y).Add(p.z).Add(f.x).Add(f.y).Add(f.z));
  }
}

void BossShield::ReturnShield() {
  // Kept before the flag is cleared, so that a return without a throw writes no trace line.
  const bool wasThrowing = isThrowing;
  ShowTrail(false);
  isThrowing = false;
  if (wasThrowing && engine::trace::Enabled()) {
    const engine::Vector3 p = GetTransform().Position();
    engine::trace::Write("event", "BossShield.ReturnShield", engine::trace::Args().Add(p.x).Add(p.y).Add(p.z));
  }
}
