/*
 * Turns pointer and axis input into animator parameters, particle effects and beam lines. A press
 * or release switches the attack mode, and the direction update that follows either reads the axes
 * or aims and casts the beam as well. Control runs in a loop with Locomotion: it reads back the
 * parameters written here and asks whether an attack is on, and its stored input becomes the aim
 * of the beam. The attack flag picks the mode, while two more flags remember the last cast's
 * result and whether the impact effects are on.
 */
#include "game/prototype/Gyrant.h"

#include "engine/anim/Animator.h"
#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"
#include "engine/data/RefField.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Label.h"
#include "game/combat/LineController.h"
#include "game/prototype/Locomotion.h"
#include "game/prototype/PrototypeLimits.h"
#include "game/prototype/PrototypeTrace.h"

namespace {

using Effects = std::vector<engine::Ref<engine::ParticleSystem>>;

// References that don't resolve are skipped, so a list may be empty or have gaps.
void Play(const Effects& effects) {
  for (const auto& ref : effects)
    if (engine::ParticleSystem* p = ref.Get()) p->Play(true);
}

// The behaviour decides what happens to particles already in the air: StopEmitting lets them live
// out their time, and StopEmittingAndClear removes them at once.
void Stop(const Effects& effects, engine::ParticleStopBehavior behavior) {
  for (const auto& ref : effects)
    if (engine::ParticleSystem* p = ref.Get()) p->Stop(true, behavior);
}

}  // namespace

void Gyrant::Visit(engine::FieldVisitor& v) {
  v.Field("horizontalName", horizontalName);
  v.Field("verticalName", verticalName);
  v.Field("horizontalAxis", horizontalAxis);
  v.Field("verticalAxis", verticalAxis);
  v.Field("flyName", flyName);
  v.Field("attackName", attackName);
  v.Field("inputDelay", inputDelay);
  v.Field("transitionTime", transitionTime);
  v.Field("armEngineParticles", armEngineParticles);
  v.Field("legEngineParticles", legEngineParticles);
  v.Field("attackParticles", attackParticles);
  v.Field("attackRenderers", attackRenderers);
  v.Field("hitParticles", hitParticles);
  v.Field("baseLength", baseLength);
  v.Field("fadeLength", fadeLength);
  v.Field("attackMask", attackMask);
  v.Field("label", label);
  prototype::CheckRange(v, "inputDelay", inputDelay, 0, prototype::kMaxSeconds);
  prototype::CheckRange(v, "transitionTime", transitionTime, 0, prototype::kMaxSeconds);
  prototype::CheckRange(v, "baseLength", baseLength, 0, prototype::kMaxLength);
  prototype::CheckRange(v, "fadeLength", fadeLength, 0, prototype::kMaxLength);
  // He flies by his animator's parameters; components are read in order, so it comes first.
  if (v.IsReading() && !Object().GetComponent<engine::Animator>())
    v.ReportError("", "a gyrant needs an Animator on its object, listed before it");
}

// Hashes the names once so that the frame code can pass ids, then puts the hero in his resting
// state: flying, engines on, attack and impact effects cleared, beam lines off. The animator has
// to be fetched before the state is played and the hand bones are looked up.
void Gyrant::OnFirstFrame() {
  horizontalId = engine::Animator::StringToHash(horizontalName);
  verticalId = engine::Animator::StringToHash(verticalName);
  flyId = engine::Animator::StringToHash(flyName);
  attackId = engine::Animator::StringToHash(attackName);
  animator.Reset(GetComponent<engine::Animator>());
  if (engine::Animator* a = animator.Get()) {
    a->Play(flyId);
    a->SetFloat(horizontalId, 0.0f);
    a->SetFloat(verticalId, 0.0f);
  }
  // Without a Locomotion the aim stays zero, so the beam never strikes and the effects keep their
  // heading.
  locomotion.Reset(GetComponent<::Locomotion>());
  Play(armEngineParticles);
  Play(legEngineParticles);
  Stop(attackParticles, engine::ParticleStopBehavior::StopEmittingAndClear);
  Stop(hitParticles, engine::ParticleStopBehavior::StopEmittingAndClear);
  impactPlaying_ = false;
  for (const auto& ref : attackRenderers)
    if (LineController* line = ref.Get()) line->SetEnabled(false);
  if (engine::Animator* a = animator.Get()) {
    rightHand.Reset(a->GetBoneTransform(engine::HumanBone::RightHand));
    leftHand.Reset(a->GetBoneTransform(engine::HumanBone::LeftHand));
  }
}

void Gyrant::OnFrame() {
  if (engine::Input::GetButtonUp("Cancel")) {
    if (engine::trace::Enabled()) engine::trace::Write("event", "Gyrant.Quit");
    engine::Application::Quit();
  }
  // Press and release come before UpdateDirection so that it sees this frame's attack mode. If
  // both happen in one frame, the attack starts and stops again and the hero ends up flying.
  if (engine::Input::PointerDown()) StartAttack();
  if (engine::Input::PointerUp()) StopAttack();
  UpdateDirection();
}

void Gyrant::StartAttack() {
  Stop(armEngineParticles, engine::ParticleStopBehavior::StopEmitting);
  Play(attackParticles);
  int enabled = 0;
  for (const auto& ref : attackRenderers) {
    if (LineController* line = ref.Get()) {
      line->SetEnabled(true);
      // The beam starts at its full miss length, 5 + 1 = 6 with the defaults, until a cast
      // shortens it.
      line->SetLength(baseLength + fadeLength, true);
      // This counts a line only if it is truly active, so one that sits on an inactive object is
      // left out of the traced number although it was just enabled.
      enabled += line->IsActiveAndEnabled();
    }
  }
  isAttack_ = true;
  engine::Animator* a = animator.Get();
  if (a) a->CrossFade(attackId, transitionTime);
  if (engine::trace::Enabled())
    engine::trace::Write("event", "Gyrant.Attack",
                         engine::trace::Args().Add(true).Add(a ? a->GetCurrentAnimatorStateInfo(0).name : "").Add(
                             a && a->IsInTransition(0)).Add(enabled));
}

// Undoes StartAttack: arm engines on, attack effects and lines off, and a fade back to the flying
// state. The attack effects only stop emitting, so their last particles fade out naturally.
void Gyrant::StopAttack() {
  Play(armEngineParticles);
  Stop(attackParticles, engine::ParticleStopBehavior::StopEmitting);
  StopImpact("release");
  int enabled = 0;
  for (const auto& ref : attackRenderers) {
    if (LineController* line = ref.Get()) {
      line->SetEnabled(false);
      enabled += line->IsActiveAndEnabled();
    }
  }
  isAttack_ = false;
  engine::Animator* a = animator.Get();
  if (a) a->CrossFade(flyId, transitionTime);
  if (engine::trace::Enabled())
    engine::trace::Write("event", "Gyrant.Attack",
                         engine::trace::Args().Add(false).Add(a ? a->GetCurrentAnimatorStateInfo(0).name : "").Add(
                             a && a->IsInTransition(0)).Add(enabled));
}

void Gyrant::UpdateDirection() {
  engine::Vector2 direction;
  if (isAttack_) {
    // The aim uses the direction Locomotion last read from the animator, not the pointer position
    // taken just below.
    Aim();
    const engine::Vector2 centre{engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f};
    direction = engine::Input::PointerPosition() - centre;
  } else {
    direction = {engine::Input::GetAxis(horizontalAxis), engine::Input::GetAxis(verticalAxis)};
  }
  const float length = direction.Magnitude();
  // The threshold avoids dividing by a length of zero. A centred pointer or idle axes give zero,
  // and the damped parameters then ease back to rest.
  direction = length > 0.00001f ? direction / length : engine::Vector2::Zero();
  if (engine::Animator* a = animator.Get()) {
    const float dt = engine::Time::DeltaTime();
    a->SetFloat(horizontalId, direction.x, inputDelay, dt);
    a->SetFloat(verticalId, direction.y, inputDelay, dt);
  }
}

// Gives the attack effects and the lines one shared origin and heading, then casts from that same
// origin so that the drawn beam and the ray agree. The position is updated even when the aim is
// zero.
void Gyrant::Aim() {
  const ::Locomotion* move = locomotion.Get();
  const engine::Vector3 aim = move ? move->Input() : engine::Vector3::Zero();
  // Without hand bones the beams start where the hero is.
  const engine::Transform* left = leftHand.Get();
  const engine::Transform* right = rightHand.Get();
  // Both hands are needed for the midpoint: hands at (-1, 2, 0) and (1, 2, 0) give (0, 2, 0).
  const engine::Vector3 origin = left && right ? (left->Position() + right->Position()) * 0.5f : GetTransform().Position();
  // A zero aim (the first frame of an attack from rest) keeps the heading rather than snapping round.
  const bool turns = aim.SqrMagnitude() > 1e-10f;
  // The identity is only a filler for the zero case, since pose applies the rotation only when
  // turns is set.
  const engine::Quaternion look = turns ? engine::Quaternion::LookRotation(aim) : engine::Quaternion::Identity();
  auto pose = [&](engine::Transform& t) {
    t.SetPosition(origin);
    if (turns) t.SetRotation(look);
  };
  for (const auto& ref : attackParticles)
    if (engine::ParticleSystem* p = ref.Get()) pose(p->GetTransform());
  for (const auto& ref : attackRenderers)
    if (LineController* line = ref.Get()) pose(line->GetTransform());
  CastBeam(origin, aim);
}

void Gyrant::CastBeam(const engine::Vector3& origin, const engine::Vector3& aim) {
  const engine::Vector3 direction = aim.Normalized();
  engine::RaycastHit cast;
  // A zero direction points nowhere: a miss.
  const bool struck = direction.SqrMagnitude() > 0 &&
                      engine::Physics::Raycast(origin, direction, cast, baseLength, attackMask);
  if (struck) {
    const float distance = (cast.point - origin).Magnitude();
    for (const auto& ref : attackRenderers)
      if (LineController* line = ref.Get()) line->SetLength(distance, true);
    // The effects follow the strike point on each hit but are started only when they are off, so a
    // beam sliding over a surface moves them without restarting them.
    for (const auto& ref : hitParticles)
      if (engine::ParticleSystem* p = ref.Get()) p->GetTransform().SetPosition(cast.point);
    hit = true;
    if (!impactPlaying_) PlayImpact(cast.point);
  } else {
    for (const auto& ref : attackRenderers)
      if (LineController* line = ref.Get()) line->SetLength(baseLength + fadeLength, true);
    // Acts only on the first miss after a hit. The flag may be left over from an earlier attack,
    // and then StopImpact finds the effects already off and traces nothing.
    if (hit) {
      hit = false;
      StopImpact("miss");
    }
  }
  if (engine::trace::Enabled()) {
    // The trace lets the first line stand for all of them, and reports length 0 if the list is
    // empty or its first reference doesn't resolve.
    const LineController* first = attackRenderers.empty() ? nullptr : attackRenderers.front().Get();
    engine::trace::Args args;
    args.Add(struck).Add(first ? first->length : 0.0f).Add(first && first->fade).AddRaw(prototype::Json(origin)).AddRaw(prototype::Json(direction));
    if (struck) args.AddRaw(prototype::Json(cast.point)).Add(cast.collider ? cast.collider->Object().Name() : "");
    engine::trace::Write("event", "Gyrant.Cast", args);
  }
}

// CastBeam has already moved the effects to the point, which is used here only for the trace.
void Gyrant::PlayImpact(const engine::Vector3& point) {
  Play(hitParticles);
  impactPlaying_ = true;
  if (engine::trace::Enabled())
    engine::trace::Write("event", "Gyrant.Impact", engine::trace::Args().Add("play").AddRaw(prototype::Json(point)));
}

void Gyrant::StopImpact(const char* why) {
  Stop(hitParticles, engine::ParticleStopBehavior::StopEmitting);
  // The old value is kept so that the trace reports a stop only when effects were on, although the
  // stop itself is sent every time.
  const bool was = impactPlaying_;
  impactPlaying_ = false;
  if (was && engine::trace::Enabled()) engine::trace::Write("event", "Gyrant.Impact", engine::trace::Args().Add("stop").Add(why));
}
