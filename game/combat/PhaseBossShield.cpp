/*
 * Turns each laser contact into a mirrored beam and settles what that beam meets: nothing, an
 * obstacle or a body with Health. Reflect, called while the laser touches the shield, marks
 * isReflecting_; OnPhysicsStep clears the mark, and a step that finds it already clear switches
 * the lines off. A hit starts the fade routine, which holds the lines on past that point and
 * switches them off itself. laserOn_ ties these paths together, telling whether there is still a
 * beam to end.
 */
#include "game/combat/PhaseBossShield.h"

#include <cmath>
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "game/combat/LineController.h"
#include "game/combat/PhaseBoss.h"
#include "game/player/Health.h"

namespace Skyrail::Gameplay {

namespace {

// Reports a loaded number outside its range as an error but leaves the value as it is; NaN and
// infinity fail too. With lowOpen the lower bound itself is refused, so a maxLength of 0 is an
// error while a damage of 0 passes.
void Limit(engine::FieldVisitor& v, std::string_view name, float value, float low, float high, bool lowOpen) {
  if (!v.IsReading()) return;
  if (std::isfinite(value) && (lowOpen ? value > low : value >= low) && value <= high) return;
  auto text = [](float f) {
    std::string s = std::to_string(f);
    // to_string writes six decimals: 60 becomes "60.000000", is cut to "60." here and loses the
    // point next. The point also ends the cut, so the whole number's own zeros stay.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  };
  v.ReportError(name, "must be a number " + std::string(lowOpen ? "above " : "from ") + text(low) + " to " + text(high));
}

const char* OutcomeName(int outcome) {
  switch (outcome) {
    case 0: return "miss";
    case 1: return "blocked";
    default: return "hit";
  }
}

// Everything but the layer that ray casts leave out by default.
engine::LayerMask DefaultLayers() {
  const int ignore = engine::Layers::NameToLayer("IgnoreRaycast");
  engine::LayerMask mask = engine::Layers::All();
  if (ignore >= 0) mask.value &= ~(1u << ignore);
  return mask;
}

}  // namespace

void PhaseBossShield::Visit(engine::FieldVisitor& v) {
  DamageObject::Visit(v);
  v.Field("laserAnchor", laserAnchor);
  v.Field("lasers", lasers);
  v.Field("maxLength", maxLength);
  Limit(v, "maxLength", maxLength, 0, kMaxLength, true);
  v.Field("damage", damage);
  Limit(v, "damage", damage, 0, kMaxHealth, false);
  v.Field("phaseBoss", phaseBoss);
  v.Field("maxHealth", maxHealth);
  Limit(v, "maxHealth", maxHealth, 0, kMaxHealth, true);
  v.Field("onHitFadeTime", onHitFadeTime);
  Limit(v, "onHitFadeTime", onHitFadeTime, 0, kMaxSeconds, false);
}

void PhaseBossShield::OnCreateDamageObject() {
  SetHP(maxHealth);
  EnableLines(false);
  isReflecting_ = false;
  laserOn_ = false;
}

void PhaseBossShield::EnableLines(bool on) {
  for (auto& ref : lasers) {
    LineController* line = ref.Get();
    if (!line) continue;
    line->SetEnabled(on);
    // A line not yet woken has not found its renderer; hide that too.
    if (!on)
      if (auto* renderer = line->GetComponent<engine::LineRenderer>()) renderer->SetEnabled(false);
  }
}

void PhaseBossShield::SetLengths(float length, bool withFade) {
  for (auto& ref : lasers)
    if (LineController* line = ref.Get()) line->SetLength(length, withFade);
}

void PhaseBossShield::Reflect(engine::Vector3 point, engine::Vector3 normal, engine::Vector3 direction) {
  // The laser's damage in this same step may have just burnt the shield away.
  if (IsDead()) return;
  // Mirrors the direction about the normal, which must have unit length: direction (1, -1, 0) on
  // normal (0, 1, 0) has dot -1 and gives (1, 1, 0).
  const engine::Vector3 r = direction - normal * (2 * engine::Vector3::Dot(direction, normal));
  if (engine::SceneObject* anchor = laserAnchor.Get()) {
    anchor->GetTransform().SetPosition(point);
    // A near-zero vector has no direction to look along; the anchor then keeps its rotation.
    if (r.Magnitude() > 1e-5f) anchor->GetTransform().SetRotation(engine::Quaternion::LookRotation(r));
  }
  // Taken before the flag is set, so a beam's first step is traced even if the outcome repeats the
  // last one.
  const bool wasOn = laserOn_;
  isReflecting_ = true;
  EnableLines(true);
  laserOn_ = true;

  // The ray starts on the shield's face: its own collider is no target.
  const engine::RaycastHit* found = nullptr;
  std::vector<engine::RaycastHit> hits =
      engine::Physics::RaycastAll(point, r, maxLength, DefaultLayers(), engine::QueryTriggers::Ignore);
  // Takes the first hit on another object, so it counts on the hits being ordered nearest first.
  for (const engine::RaycastHit& hit : hits) {
    const engine::SceneObject* owner = hit.collider ? &hit.collider->Object() : nullptr;
    if (owner == &Object()) continue;
    found = &hit;
    break;
  }
  if (!found) {
    SetLengths(maxLength, true);
    if (!wasOn || traced_ != Outcome::Miss) TraceReflect(Outcome::Miss, maxLength);
    return;
  }
  // With a rigid body, Health is sought on its object, not on the one that carries the collider.
  engine::SceneObject* body = found->rigidBody ? &found->rigidBody->Object() : &found->collider->Object();
  Health* health = body->GetComponent<Health>();
  const float distance = found->distance;
  if (!health) {
    // The beam stops at what it meets, drawn to it without the tip's fade.
    SetLengths(distance, false);
    if (!wasOn || traced_ != Outcome::Blocked) TraceReflect(Outcome::Blocked, distance);
    return;
  }
  TraceReflect(Outcome::Hit, distance);
  health->TakeDamage(damage, &Object());
  health->Stun();
  if (::PhaseBoss* boss = phaseBoss.Get()) boss->SetPhase(::PhaseBoss::BossPhase::Aim);
  SetLengths(distance, true);
  // A new hit restarts the delay; otherwise the older routine would cut the new beam short.
  if (IsRunning(fade)) StopRoutine(fade);
  fade = StartRoutine(DelayedDisableLaser(onHitFadeTime));
}

void PhaseBossShield::OnPhysicsStep() {
  if (isReflecting_) {
    isReflecting_ = false;
  } else if (!IsRunning(fade) && laserOn_) {
    EnableLines(false);
    laserOn_ = false;
    TraceOff("released");
  }
}

engine::Routine PhaseBossShield::DelayedDisableLaser(float delay) {
  co_await engine::RealSeconds{delay};
  EnableLines(false);
  fade = {};
  laserOn_ = false;
  TraceOff("faded");
}

void PhaseBossShield::DestroyThis() {
  if (engine::SceneObject* anchor = laserAnchor.Get()) anchor->SetActive(false);
  // The boss goes to Idle before onShieldDestroy is raised and before the base class's own
  // DestroyThis runs.
  if (::PhaseBoss* boss = phaseBoss.Get()) boss->SetPhase(::PhaseBoss::BossPhase::Idle);
  onShieldDestroy.Invoke();
  isReflecting_ = false;
  EnableLines(false);
  if (laserOn_) TraceOff("destroyed");
  laserOn_ = false;
  DamageObject::DestroyThis();
}

void PhaseBossShield::TraceReflect(Outcome outcome, float length) {
  traced_ = outcome;
  if (engine::trace::Enabled())
    engine::trace::Write("event", "PhaseBossShield.Reflect",
                         engine::trace::Args().Add(Object().Name()).Add(OutcomeName(static_cast<int>(outcome))).Add(length));
}

void PhaseBossShield::TraceOff(const char* why) {
  if (engine::trace::Enabled())
    engine::trace::Write("event", "PhaseBossShield.LaserOff", engine::trace::Args().Add(Object().Name()).Add(why));
}

}  // namespace Skyrail::Gameplay
